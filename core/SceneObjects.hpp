#pragma once

#include <vector>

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

using ObjectList = std::vector<platform::Ref<platform::GameObject>>;

// Hides every listed object and adds to `alreadyHidden` the indexes of those that were hidden
// before, so that bringing the list back leaves those as the scene had them.
void hideAll(const ObjectList& objects, std::vector<int>& alreadyHidden);
// Shows every listed object but those at the indexes in `keepHidden`.
void showAllBut(const ObjectList& objects, const std::vector<int>& keepHidden);

}  // namespace SceneObjects
