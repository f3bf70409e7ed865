#pragma once

#include <vector>

#include "platform/render/LineRenderer.hpp"
#include "platform/scene/GameObject.hpp"

// A cord drawn as a line through a chain of point objects, its first point on a fixed anchor
// and its last on a moving object: the shower's hose. The template decides how the points in
// between follow (the spa's hose carries a Rope2D).

// Draws the line through its points every frame.
class ThreadRenderer : public platform::Component {
  public:
    std::vector<platform::Ref<platform::Transform>> arrayOfThreadPoints;
    platform::Ref<platform::LineRenderer> myThreadRenderer;
    // The points drawn, counted once when the thread first runs.
    int length = 0;

    void Start();
    void Update();
    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("arrayOfThreadPoints", &ThreadRenderer::arrayOfThreadPoints, platform::atLeast(2));
        s.field("myThreadRenderer", &ThreadRenderer::myThreadRenderer, platform::state);
        s.field("length", &ThreadRenderer::length, platform::state);
    }
};

// Creates a thread each time its object is enabled and keeps the thread's last point on the
// moving object. An earlier thread stays where it is.
class AttacherObjects : public platform::Component {
  public:
    platform::Ref<platform::Transform> startingStaticPoint;
    platform::Ref<platform::Transform> endingMovingPoint;
    platform::Ref<platform::GameObject> threadTemplate;
    // Empty: the template's own texture.
    platform::Sprite threadMaterial;
    platform::Color threadColor{1, 1, 1, 1};
    float threadWidth = 0.1f;
    platform::Ref<ThreadRenderer> threadUsing;
    platform::Ref<platform::Transform> endPoint;

    void OnEnable();
    void Update();

    template <class S>
    static void describe(S& s) {
        s.field("startingStaticPoint", &AttacherObjects::startingStaticPoint, platform::required);
        s.field("endingMovingPoint", &AttacherObjects::endingMovingPoint, platform::required);
        s.field("threadTemplate", &AttacherObjects::threadTemplate,
                platform::required.with<ThreadRenderer>("a ThreadRenderer")
                    .with<platform::LineRenderer>("a LineRenderer")
                    .copiedAtRunTime());
        s.field("threadMaterial", &AttacherObjects::threadMaterial);
        s.field("threadColor", &AttacherObjects::threadColor);
        s.field("threadWidth", &AttacherObjects::threadWidth);
        s.field("threadUsing", &AttacherObjects::threadUsing, platform::state);
        s.field("endPoint", &AttacherObjects::endPoint, platform::state);
    }
};

// Pressing its object lifts every thread onto the drag layer, so the hose stays above the face
// while its tool is held. Nothing puts it back.
class ThreadHandler : public platform::Component {
  public:
    void OnMouseDown();

    template <class S>
    static void describe(S&) {}
};
