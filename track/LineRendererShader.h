#pragma once
// Gives the path line's shader the main camera's position ("_PlayerPosition") every frame, so the
// line can glow by its distance to the viewer.
#include <string>

#include "engine/engine.h"
#include "engine/render/line_renderer.h"

class LineRendererShader : public engine::Behaviour {
  public:
    std::string description =
        "THIS SCRIPT GETS THE LINE RENDERER MATERIAL AND ADDS OUT MAIN CAMERA POSITION TO THE SHADER TO WORK "
        "PROPERLY";

    void start() override;
    void update() override;

  private:
    engine::Ref<engine::Transform> mainCamera;
    engine::Ref<engine::LineRenderer> render;
};
