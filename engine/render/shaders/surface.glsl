// What a surface looks like before light: the material's pattern and the fog's share, shared by the
// per-pixel and the per-vertex (VERTEX_PATTERN) paths of the lit shaders. Needs the noise snippet.
uniform vec3 u_eye;
uniform vec3 u_pattern_color;
uniform float u_pattern_scale;
uniform vec2 u_fog_range;

// The material's pattern in world space, projected on the face's main plane.
vec3 patterned(vec3 base, vec3 n, vec3 world, out vec3 glow) {
    glow = vec3(0.0);
    if (PATTERN == 0) return base;
    vec3 an = abs(n);
    bool top = an.y > max(an.x, an.z);
    vec2 uv = (top ? world.xz : (an.x > an.z ? world.zy : world.xy)) * u_pattern_scale;
    if (PATTERN == 1) {
        float v = noise(uv * 0.35) * 0.62 + noise(uv * 1.9) * 0.38;
        vec3 c = mix(base, u_pattern_color, smoothstep(0.2, 0.85, v));
        // Blades and grit up close, faded out with distance before they would shimmer.
        float near = clamp(1.0 - length(world - u_eye) / 45.0, 0.0, 1.0);
        return c * (1.0 + (hash(floor(world.xz * 10.0)) - 0.5) * 0.2 * near);
    }
    vec2 id = floor(uv), f = fract(uv);
    if (PATTERN == 2) {
        float edge = max(abs(f.x - 0.5), abs(f.y - 0.5));
        vec3 c = base * (0.88 + 0.24 * hash(id)) * (0.92 + 0.16 * noise(uv * 6.0));
        return mix(c, u_pattern_color, smoothstep(0.46, 0.49, edge));
    }
    if (PATTERN == 3) {
        if (top) return base * 0.75;
        float win = step(0.22, f.x) * step(f.x, 0.78) * step(0.28, f.y) * step(f.y, 0.82);
        float lit = step(0.55, hash(id + 7.0));
        vec3 c = base * (0.92 + 0.12 * noise(uv * 3.0));
        glow = win * lit * u_pattern_color * (0.6 + 0.4 * hash(id + 3.0));
        return mix(c, c * 0.25, win);
    }
    if (PATTERN == 4) {
        float s = step(0.5, fract((uv.x + uv.y) * 0.5));
        return mix(base, u_pattern_color, s);
    }
    float line = max(step(0.96, f.x), step(0.96, f.y));
    return mix(base, u_pattern_color, line * 0.8);
}

// The pattern's average tone, for surfaces shaded per vertex: a pattern sampled at a few corners of a
// large face would be noise, its mean colour is what the eye sees from afar.
vec3 pattern_average(vec3 base, vec3 n, out vec3 glow) {
    glow = vec3(0.0);
    if (PATTERN == 0) return base;
    if (PATTERN == 1) return mix(base, u_pattern_color, 0.45);
    if (PATTERN == 2) return mix(base, u_pattern_color, 0.1);
    if (PATTERN == 3) {
        vec3 an = abs(n);
        if (an.y > max(an.x, an.z)) return base * 0.75;
        glow = u_pattern_color * 0.11;  // a third of the wall is window, under half of them lit
        return base * 0.78;
    }
    if (PATTERN == 4) return mix(base, u_pattern_color, 0.5);
    return mix(base, u_pattern_color, 0.064);
}

// How much of the fog covers a point this far from the eye, 0..1.
float fog_amount(float d) {
    float f = clamp((d - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}
