in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
out vec4 frag_color;
void main() {
    vec3 dir = normalize(v_dir);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(u_horizon, u_zenith, sqrt(y)) : mix(u_horizon, u_ground, clamp(-y * 6.0, 0.0, 1.0));
    if (y > 0.0) {
        // Streaks of cloud, flattened towards the horizon.
        vec2 uv = dir.xz / (y + 0.12);
        float cl = noise(uv * vec2(0.9, 2.2));
        c = mix(c, u_horizon * 1.08 + vec3(0.05), smoothstep(0.6, 0.9, cl) * 0.4 * clamp(y * 4.0, 0.0, 1.0));
    }
    float s = max(dot(dir, -u_sun_direction), 0.0);
    float s4 = s * s;
    s4 *= s4;
    c += u_sun_color * (smoothstep(0.9993, 0.9997, s) * 1.5 + s4 * s4 * s4 * 0.18);
    c += (hash(gl_FragCoord.xy) - 0.5) / 255.0;  // no banding in the long gradient
    frag_color = vec4(c, 1.0);
}
