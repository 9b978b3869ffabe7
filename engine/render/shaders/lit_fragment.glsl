#define MAX_LIGHTS 8
in vec3 v_world;
in vec3 v_normal;
in vec4 v_light;
#if VERTEX_PATTERN
in vec3 v_base;  // the pattern's tone and glow, worked out per vertex
in vec3 v_glow;
#endif
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
// UNLIT, FLAT, PATTERN (0 plain, 1 mottled, 2 tiles, 3 windows, 4 stripes, 5 panels), SHADOWS, FOG,
// LIGHTS, GLOSS and VERTEX_PATTERN come from the switches.
uniform float u_gloss;
uniform vec3 u_sun_direction;   // where the sunlight travels
uniform vec3 u_sun_color;       // colour times intensity; black without a sun
uniform float u_shadow_strength;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_fog_color;
uniform int u_light_count;
uniform int u_light_type[MAX_LIGHTS];      // 1 point, 2 spot
uniform vec3 u_light_position[MAX_LIGHTS];
uniform vec3 u_light_direction[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];    // colour times intensity
uniform float u_light_range[MAX_LIGHTS];
uniform float u_light_cos_half[MAX_LIGHTS];
out vec4 frag_color;

float sun_visibility(vec3 n) {
    if (SHADOWS == 0) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, -u_sun_direction), 0.0, 1.0));
    // One lookup: the depth texture's linear filter already blends four comparisons.
    float s = texture(u_shadow_map, vec3(p.xy, p.z - bias));
    return mix(1.0 - u_shadow_strength, 1.0, s);
}

void main() {
    vec3 to_eye = normalize(u_eye - v_world);
    #if FLAT
    vec3 n = cross(dFdx(v_world), dFdy(v_world));
#else
    vec3 n = v_normal;
#endif
    n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    if (dot(n, to_eye) < 0.0) n = -n;  // open meshes and quads light from either side
#if VERTEX_PATTERN
    vec3 glow = v_glow;
    vec3 base = v_base;
#else
    vec3 glow;
    vec3 base = patterned(u_color.rgb, n, v_world, glow);
#endif
    vec3 color;
    if (UNLIT != 0) {
        color = base + u_emission;
    } else {
        vec3 light = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
        float vis = sun_visibility(n);
        float ndl = max(dot(n, -u_sun_direction), 0.0);
        light += u_sun_color * ndl * vis;
        vec3 specular = vec3(0.0);
        if (GLOSS != 0) {
            vec3 h = normalize(to_eye - u_sun_direction);
            specular = u_sun_color * pow(max(dot(n, h), 0.0), 48.0) * u_gloss * vis * step(0.0, ndl);
        }
        for (int i = 0; i < (LIGHTS != 0 ? u_light_count : 0); ++i) {
            vec3 d = u_light_position[i] - v_world;
            float dist = length(d);
            vec3 to_light = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
            float fall = clamp(1.0 - dist / max(u_light_range[i], 0.0001), 0.0, 1.0);
            float attenuation = fall * fall;
            if (u_light_type[i] == 2) {
                float c = dot(-to_light, u_light_direction[i]);
                attenuation *= smoothstep(u_light_cos_half[i], mix(u_light_cos_half[i], 1.0, 0.2), c);
            }
            light += u_light_color[i] * max(dot(n, to_light), 0.0) * attenuation;
        }
        color = base * light + specular + u_emission + glow;
    }
    if (FOG != 0) {
        float fog = fog_amount(length(v_world - u_eye));
        // Glowing parts keep some of their light through the haze.
        color = mix(color, u_fog_color, fog * (u_emission == vec3(0.0) ? 1.0 : 0.6));
    }
    color += (hash(gl_FragCoord.xy + 17.0) - 0.5) / 255.0;  // no banding in the fog's long gradients
    frag_color = vec4(color, u_color.a);
}
