in vec4 v_color;
in vec2 v_uv;
out vec4 frag_color;
void main() {
    if (v_uv.x < 0.0) {
        frag_color = v_color;
        return;
    }
    float r = length(v_uv * 2.0 - 1.0);
    float a = v_color.a * clamp(1.0 - r, 0.0, 1.0);
    a *= a * (3.0 - 2.0 * a) * 1.2;
    frag_color = vec4(v_color.rgb * (1.0 + 0.6 * clamp(1.0 - r * 2.0, 0.0, 1.0)), min(a, 1.0));
}
