#include "platform/scene/Object.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform::detail {

HandleTable& HandleTable::instance() noexcept {
    static HandleTable table;
    return table;
}

HandleId HandleTable::acquire(Object* object) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot] = {object, nextSerial_++};
    return {slot, slots_[slot].serial};
}

void HandleTable::release(HandleId id) noexcept {
    if (resolve(id) == nullptr) return;
    slots_[id.slot] = {};
    free_.push_back(id.slot);
    ++releases_;
}

void emptyRefAccess(const char* typeName) {
    // A dangling handle used as if it were alive is a logic error; stop loudly and at once
    // rather than touch freed memory.
    std::fprintf(stderr, "fatal: dereferenced an empty or dead Ref<%s>\n", typeName);
    std::abort();
}

}  // namespace platform::detail
