/*
 * Hides and re-shows lists of objects, using positions in the list to remember which ones were
 * already off.
 */
#include "core/SceneObjects.hpp"

#include <algorithm>

namespace SceneObjects {

void hideAll(const ObjectList& objects, std::vector<int>& alreadyHidden) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        platform::GameObject* object = objects[i].get();
        if (!object) continue;
        // The state has to be read before setActive below, or every object would be recorded as
        // already hidden.
        if (!object->activeSelf()) alreadyHidden.push_back(static_cast<int>(i));
        object->setActive(false);
    }
}

void showAllBut(const ObjectList& objects, const std::vector<int>& keepHidden) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (std::find(keepHidden.begin(), keepHidden.end(), static_cast<int>(i)) ==
            keepHidden.end())
            platform::setActive(objects[i], true);
}

}  // namespace SceneObjects
