#pragma once

#include "platform/render/Animator.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Button.hpp"

// Switches the scene scripts flip on objects they only point at; an object without the
// component is left as it is (scene checks make sure the ones that matter have it).
namespace SceneObjects {

inline void setAnimatorOn(platform::GameObject& object, bool on) {
    if (auto* animator = object.getComponent<platform::Animator>()) animator->setEnabled(on);
}

inline void setInteractable(platform::GameObject& object, bool interactable) {
    if (auto* button = object.getComponent<platform::Button>()) button->interactable = interactable;
}

}  // namespace SceneObjects
