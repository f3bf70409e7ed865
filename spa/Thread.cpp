/*
 * Builds a cord from a template and redraws it as its points move. AttacherObjects clones the
 * template, styles its line and pins the first point, then moves the last point every frame;
 * ThreadRenderer copies all point positions into the line. ThreadHandler reaches the cords by tag,
 * so it needs no link to either.
 */
#include "spa/Thread.hpp"

#include "platform/Engine.hpp"
#include "platform/scene/World.hpp"

namespace {

constexpr char threadTag[] = "Thread";

}  // namespace

void ThreadRenderer::Start() {
    myThreadRenderer = getComponent<platform::LineRenderer>();
    length = int(arrayOfThreadPoints.size());
    myThreadRenderer->setPositionCount(length);
}

void ThreadRenderer::Update() {
    // A point whose reference is empty is skipped, and its line position is left as last set.
    for (int i = 0; i < length; ++i)
        if (const platform::Transform* point = arrayOfThreadPoints[std::size_t(i)].get())
            myThreadRenderer->setPosition(i, point->position());
}

void ThreadRenderer::validate(platform::FieldContext& ctx) const {
    if (!getComponent<platform::LineRenderer>()) ctx.error("needs a LineRenderer on its object");
}

void AttacherObjects::OnEnable() {
    platform::GameObject& thread = platform::world().instantiate(*threadTemplate);
    thread.setActive(true);
    threadUsing = thread.getComponent<ThreadRenderer>();
    platform::LineRenderer& line = *thread.getComponent<platform::LineRenderer>();
    if (threadMaterial) line.texture = threadMaterial;
    line.colorGradient.colorKeys = {{threadColor, 0}, {threadColor, 1}};
    line.colorGradient.alphaKeys = {{1, 0}, {1, 1}};
    line.startWidth = line.endWidth = threadWidth;
    const auto& points = threadUsing->arrayOfThreadPoints;
    // Placed once per enable; only the last point, kept in endPoint, is followed in Update.
    points.front()->setPosition(startingStaticPoint->position());
    endPoint = points.back();
}

void AttacherObjects::Update() {
    if (platform::Transform* end = endPoint.get()) end->setPosition(endingMovingPoint->position());
}

void ThreadHandler::OnMouseDown() {
    for (platform::GameObject* thread : platform::world().findWithTag(threadTag))
        if (auto* line = thread->getComponent<platform::LineRenderer>())
            line->sortingLayerName = "Drag_Layer";
}
