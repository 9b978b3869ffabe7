layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_light_vp;
void main() {
    gl_Position = u_light_vp * mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
}
