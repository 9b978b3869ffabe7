uniform mat4 u_inverse_vp;
uniform vec3 u_eye;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    // Points of the far plane are affine in the screen position, so the direction interpolates.
    vec4 far = u_inverse_vp * vec4(p, 1.0, 1.0);
    v_dir = far.xyz / far.w - u_eye;
    gl_Position = vec4(p, 1.0, 1.0);
}
