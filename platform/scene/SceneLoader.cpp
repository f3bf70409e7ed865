/*
 * Builds the objects and components of a World from a JSON scene file, and reads the build list
 * that says which scene files exist. A scene is read in passes: one creates the objects and
 * components and queues their JSON entries, the next loads the queued fields, and the last checks
 * limits and endless copies. The order matters because a field may refer to an object written
 * further down the file. Problems are collected as messages with their JSON path rather than
 * stopping at the first, and loadText commits its own staging only if there were none. The build
 * list is just as strict: one problem anywhere leaves it without scenes.
 */
#include "platform/scene/SceneLoader.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/World.hpp"
#include "platform/storage/AssetFile.hpp"

namespace platform {

namespace {

// Shared by the "rect" entry and the check in readComponents, which must agree on the type so that
// one object does not get two.
constexpr std::string_view rectType = "RectTransform";

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// nlohmann reports the byte where parsing stopped; people want the line and column.
std::string parseProblem(std::string_view fileName, std::string_view text,
                         const Json::parse_error& e) {
    const std::size_t stop = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string what = e.what();
    // Drops the library's own prefix, since the position is already written in front. If the
    // wording does not match, the message stays whole.
    if (auto pos = what.find("column "); pos != std::string::npos)
        if (auto colon = what.find(": ", pos); colon != std::string::npos) what.erase(0, colon + 2);
    return std::string(fileName) + ":" + std::to_string(line) + ":" + std::to_string(column) +
           ": malformed JSON: " + what;
}

// The document, or the problem with it. Numbers too large for a double are not parse errors
// to nlohmann, but they are malformed scene data all the same.
std::optional<std::string> parseDocument(std::string_view fileName, std::string_view text,
                                         Json& out) {
    // parse_error derives from exception, so it has to be caught first; the other way round the
    // position would be lost.
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return parseProblem(fileName, text, e);
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // These errors carry no byte position, so only the file name goes in front and the
        // "[json.exception...]" tag is cut off.
        if (auto bracket = what.find("] "); bracket != std::string::npos)
            what.erase(0, bracket + 2);
        return std::string(fileName) + ": malformed JSON: " + what;
    }
    // An empty result means success: callers test for a problem, not for a document.
    return std::nullopt;
}

// Reads one scene document into the staging world and is the FieldContext its fields load
// through, so references resolve among the objects of this file.
class SceneReader final : public FieldContext {
  public:
    // A reader serves one document: its roots and pending entries are never cleared, so a second
    // read would load the first document's entries again.
    SceneReader(World& world, const ComponentRegistry& registry)
        : world_(world), registry_(registry) {}

    GameObject* resolveObject(std::string_view path) override;
    const ComponentType* findType(std::string_view name) const override {
        return registry_.find(name);
    }

    // The caller keeps `document` alive and unchanged during the call, because pending entries
    // point into it.
    void read(const Json& document);

  private:
    // A JSON entry whose keys are fields of `component`: a component entry, a transform or a
    // rect. Loaded once every object exists.
    struct Pending {
        Component* component;
        const Json* entry;
        // The JSON path when the entry was queued. The scopes that built it are gone by the time
        // the fields load, so it is pushed again as one element.
        std::string where;
        // True lets loadFields skip "type" and "enabled", which readComponents has already
        // handled. In a transform or rect those keys are looked up like any other field.
        bool isComponentEntry;
        // Turns false at the first key that is refused or fails to load, and then keeps read()
        // from validating the component.
        bool fieldsLoaded = true;
    };

    void readSection(const Json& document, const char* key, bool templates);
    // `roots` is null for children, which are found through their parent. `depth` is 1 for a root
    // object.
    void readObject(const Json& json, GameObject* parent, bool asTemplate,
                    std::vector<GameObject*>* roots, int depth);
    void readComponents(const Json& list, GameObject& object);
    void loadFields(Pending& p);
    void checkCopyCycles(const Component& component);

    World& world_;
    const ComponentRegistry& registry_;
    std::vector<GameObject*> sceneRoots_, templateRoots_;
    std::vector<Pending> pending_;
};

// Finds the first name among the roots, then goes down one child per name. For "Girl/Face" the
// slash is at 4, so "Girl" is looked up as a root and "Face", characters 5 to 9, among its
// children.
GameObject* SceneReader::resolveObject(std::string_view path) {
    const auto slash = path.find('/');
    // Without a slash the length is npos, so the whole path is the root's name.
    const std::string_view first = path.substr(0, slash);
    GameObject* current = nullptr;
    // Scene objects come before templates, so a scene root hides a template root of the same name.
    // Within a list the first match wins.
    for (auto* roots : {&sceneRoots_, &templateRoots_}) {
        for (GameObject* r : *roots)
            if (r->name() == first) {
                current = r;
                break;
            }
        if (current) break;
    }
    // Objects kept from an earlier scene (the music object) can be referred to as well.
    if (!current)
        for (GameObject* r : world_.roots())
            if (r->keptAcrossLoads() && r->name() == first) {
                current = r;
                break;
            }
    if (!current || slash == std::string_view::npos) return current;

    std::size_t start = slash + 1;
    while (current) {
        std::size_t end = path.find('/', start);
        // The last name runs to the end of the path. A trailing slash leaves an empty name here,
        // which matches no object read from a scene file because readObject refuses empty names.
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        GameObject* next = nullptr;
        for (std::size_t i = 0; i < current->childCount() && !next; ++i)
            if (current->child(i)->name() == part) next = current->child(i);
        current = next;
        // Must come before the step past the slash: after the last name, start would lie beyond
        // the end of the path and substr would throw.
        if (end == path.size()) break;
        start = end + 1;
    }
    return current;
}

void SceneReader::read(const Json& document) {
    if (!document.is_object()) {
        error("expected an object with \"objects\" and \"templates\"");
        return;
    }
    // An unknown key is an error, not ignored, so a misspelt section cannot silently load as a
    // missing one.
    for (const auto& [key, value] : document.items())
        if (key != "objects" && key != "templates") {
            Scope scope(*this, key);
            error("unknown entry; a scene file has \"objects\" and \"templates\"");
        }
    readSection(document, "objects", false);
    readSection(document, "templates", true);
    // By now the objects and components of both sections exist, so a field can refer to a later
    // object or to a template.
    for (Pending& p : pending_) loadFields(p);
    // A separate loop, because checkCopyCycles follows the reference fields of other components
    // too, and those must be loaded first.
    for (const Pending& p : pending_) {
        if (!p.fieldsLoaded) continue;  // its limits would only repeat the problems above
        Scope scope(*this, p.where);
        p.component->type().validate(*p.component, *this);
        checkCopyCycles(*p.component);
    }
}

namespace {

// An object counts as within itself, so a component that copies its own object is caught as well.
bool isWithin(const GameObject& object, const GameObject& root) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Whether copying `original` copies `copier` along, directly or through the templates that the
// copied objects copy in turn.
bool copiesAlong(const GameObject& original, const GameObject& copier,
                 std::vector<const GameObject*>& seen) {
    // Each original is expanded once. This ends the search when templates copy each other but not
    // the copier: with A copying B and B copying A, the second visit to A returns false.
    if (std::find(seen.begin(), seen.end(), &original) != seen.end()) return false;
    seen.push_back(&original);
    if (isWithin(copier, original)) return true;
    // Walks the original and everything below it, since a copy takes the children along. Only a
    // step to another template recurses.
    std::vector<const GameObject*> stack{&original};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
        for (const Component* c : o->getComponents<Component>())
            for (const FieldInfo& f : c->type().fields())
                if (f.rules.copied)
                    if (const GameObject* next = f.referenced(c, std::nullopt);
                        next && copiesAlong(*next, copier, seen))
                        return true;
    }
    return false;
}

}  // namespace

// A copy that copies its own template again would never end.
void SceneReader::checkCopyCycles(const Component& component) {
    for (const FieldInfo& f : component.type().fields()) {
        if (!f.rules.copied) continue;
        const GameObject* original = f.referenced(&component, std::nullopt);
        // Starts afresh for each field; a shared list would make a second field with the same
        // original look harmless and go unreported.
        std::vector<const GameObject*> seen;
        if (!original || !copiesAlong(*original, component.gameObject(), seen)) continue;
        // Adds the field to the component's path, which read() has already pushed.
        Scope scope(*this, "." + f.name);
        error("copying \"" + original->name() + "\" copies this " + component.type().name() +
              " again, so the copies would never end");
    }
}

void SceneReader::readSection(const Json& document, const char* key, bool templates) {
    const auto it = document.find(key);
    // Both sections are optional; a missing one is simply empty.
    if (it == document.end()) return;
    if (!it->is_array()) {
        Scope scope(*this, key);
        error("expected a list of objects");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        Scope scope(*this, std::string(key) + "[" + std::to_string(i) + "]");
        readObject((*it)[i], nullptr, templates, templates ? &templateRoots_ : &sceneRoots_, 1);
    }
}

void SceneReader::readObject(const Json& json, GameObject* parent, bool asTemplate,
                             std::vector<GameObject*>* roots, int depth) {
    if (!json.is_object()) {
        error("expected an object {\"name\": ...}");
        return;
    }
    // Bounds the recursion over children. An object at exactly maxDepth is still read, but its
    // children are refused.
    if (depth > SceneLoader::maxDepth) {
        error("objects nest deeper than " + std::to_string(SceneLoader::maxDepth) + " levels");
        return;
    }
    static const std::set<std::string> keys = {"name",       "tag",      "active", "transform",
                                               "components", "children", "rect"};
    for (const auto& [key, value] : json.items())
        if (!keys.contains(key)) {
            Scope scope(*this, "." + key);
            error(
                "unknown entry; an object has name, tag, active, transform, rect, components and "
                "children");
        }

    // A bad name is reported and the object still read, so its insides are checked too.
    std::string name = "?";
    {
        Scope scope(*this, ".name");
        const auto it = json.find("name");
        if (it == json.end())
            error("missing; every object needs a name");
        else if (!it->is_string())
            error("expected a text");
        else if (it->get_ref<const std::string&>().empty())
            error("a name cannot be empty");
        else if (it->get_ref<const std::string&>().find('/') != std::string::npos)
            error("a name cannot contain '/' (references are paths of names)");
        else
            name = it->get<std::string>();
    }
    // Only a root has to be made as a template; children, in either section, are created under
    // their parent.
    GameObject& object =
        parent ? world_.createObject(name, parent)
               : (asTemplate ? world_.createTemplate(name) : world_.createObject(name));
    if (roots) roots->push_back(&object);

    // Tag and active refer to no other object, so they are set at once instead of being queued. A
    // value that fails to load leaves the object as created.
    if (const auto it = json.find("tag"); it != json.end()) {
        Scope scope(*this, ".tag");
        std::string tag;
        if (FieldTraits<std::string>::load(tag, *it, *this)) object.setTag(std::move(tag));
    }
    if (const auto it = json.find("active"); it != json.end()) {
        Scope scope(*this, ".active");
        bool active = true;
        if (FieldTraits<bool>::load(active, *it, *this)) object.setActive(active);
    }
    if (const auto it = json.find("transform"); it != json.end()) {
        Scope scope(*this, ".transform");
        // Queued with path() while the ".transform" scope is still open, so later messages name
        // this entry.
        if (it->is_object())
            pending_.push_back({&object.transform(), &*it, path(), false});
        else
            error("expected an object {\"localPosition\", \"localEulerAngles\", \"localScale\"}");
    }
    if (const auto it = json.find("rect"); it != json.end()) {
        Scope scope(*this, ".rect");
        // Read before "components", so that the check there finds this RectTransform and refuses a
        // second one.
        const ComponentType* rect = registry_.find(rectType);
        if (!rect || !rect->canCreate())
            error("a rect needs the RectTransform component type, which is not registered");
        else if (!it->is_object())
            error("expected an object of RectTransform fields");
        else
            pending_.push_back({&object.addComponent(*rect), &*it, path(), false});
    }
    if (const auto it = json.find("components"); it != json.end()) {
        Scope scope(*this, ".components");
        readComponents(*it, object);
    }
    if (const auto it = json.find("children"); it != json.end()) {
        Scope scope(*this, ".children");
        if (!it->is_array()) {
            error("expected a list of objects");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            Scope child(*this, "[" + std::to_string(i) + "]");
            readObject((*it)[i], &object, asTemplate, nullptr, depth + 1);
        }
    }
}

void SceneReader::readComponents(const Json& list, GameObject& object) {
    if (!list.is_array()) {
        error("expected a list of components [{\"type\": ...}]");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope scope(*this, "[" + std::to_string(i) + "]");
        const Json& entry = list[i];
        if (!entry.is_object()) {
            error("expected a component {\"type\": \"Name\", fields...}");
            continue;
        }
        // Stays null on each refusal below, which makes it the single test for whether to create
        // the component.
        const ComponentType* type = nullptr;
        {
            Scope typeScope(*this, ".type");
            const auto typeIt = entry.find("type");
            // Null both for a missing type and for one that is not text; the chain below tells
            // them apart.
            const std::string* name = typeIt != entry.end() && typeIt->is_string()
                                          ? &typeIt->get_ref<const std::string&>()
                                          : nullptr;
            const ComponentType* found = name ? registry_.find(*name) : nullptr;
            if (typeIt == entry.end())
                error("missing; every component names its type");
            else if (!name)
                error("expected a component type name (text)");
            else if (*name == "Transform")
                error("the Transform is written as the object's \"transform\" entry");
            else if (!found)
                error("unknown component type " + inQuotes(*name));
            else if (!found->canCreate())
                error(*name + " cannot be created from a scene file");
            else if (*name == rectType && object.getComponent(*found))
                error("this object already has a RectTransform from its \"rect\" entry");
            else
                type = found;
        }
        // Skips only this entry, so the problems of later components are reported in the same run.
        if (!type) continue;
        // Created now, in list order, because references such as "Holder#1" pick a component by
        // its position when the fields load.
        Component& component = object.addComponent(*type);
        if (const auto it = entry.find("enabled"); it != entry.end()) {
            Scope enabledScope(*this, ".enabled");
            bool enabled = true;
            if (FieldTraits<bool>::load(enabled, *it, *this)) component.setEnabled(enabled);
        }
        pending_.push_back({&component, &entry, path(), true});
    }
}

void SceneReader::loadFields(Pending& p) {
    Scope scope(*this, p.where);
    const ComponentType& type = p.component->type();
    // The library keeps object keys sorted, so fields load in key order and not in the order
    // written. A field's loading must not depend on another field of the same entry.
    for (const auto& [key, value] : p.entry->items()) {
        if (p.isComponentEntry && (key == "type" || key == "enabled")) continue;
        Scope fieldScope(*this, "." + key);
        const FieldInfo* field = type.field(key);
        if (!field) {
            // Static fields are looked up only to give a clearer message; they are refused like
            // unknown ones.
            error(type.staticField(key)
                      ? type.name() + "." + key + " is a static field; scenes cannot set it"
                      : type.name() + " has no field " + inQuotes(key));
            p.fieldsLoaded = false;
            continue;
        }
        if (field->rules.state) {
            error(type.name() + "." + key + " is run-time state; scenes cannot set it");
            p.fieldsLoaded = false;
            continue;
        }
        // A failed field does not end the loop, so the remaining keys are still checked.
        if (!field->load(p.component, value, *this)) p.fieldsLoaded = false;
    }
}

}  // namespace

std::vector<std::string> SceneLoader::loadText(World& world, std::string_view text,
                                               std::string_view fileName) const {
    Json document;
    // Parsed before staging begins, so malformed text leaves the world untouched.
    if (auto problem = parseDocument(fileName, text, document)) return {*problem};

    // A caller that is already staging, say to load several files together, keeps the decision:
    // what this file created stays staged, even with problems, until the caller commits or
    // discards it.
    const bool ownStaging = !world.isStaging();
    if (ownStaging) world.beginStaging();
    SceneReader reader(world, registry_);
    reader.read(document);

    std::vector<std::string> problems;
    for (const auto& e : reader.errors()) problems.push_back(std::string(fileName) + ": " + e);
    // All or nothing: a single problem discards everything this call staged.
    if (ownStaging) {
        if (problems.empty())
            world.commitStaged();
        else
            world.discardStaged();
    }
    return problems;
}

std::vector<std::string> SceneLoader::loadFile(World& world,
                                               const std::filesystem::path& file) const {
    const AssetFile read = readAssetFile(file);
    if (!read) return {file.string() + ": cannot read the scene file"};
    return loadText(world, read.bytes, file.string());
}

namespace {

// A scene file named in the build list stays inside the scenes folder.
bool isPlainRelative(const std::filesystem::path& file) {
    // Both tests are needed on Windows, where "C:a.json" has a root name but is not absolute.
    if (file.empty() || file.is_absolute() || file.has_root_name()) return false;
    // Compares whole path parts, so "a..b.json" passes, while "x/../y.json" is refused even though
    // it would end up inside the folder.
    for (const auto& part : file)
        if (part == "..") return false;
    return true;
}

}  // namespace

BuildList loadBuildList(const std::filesystem::path& scenesDir, const ComponentRegistry& registry) {
    const std::filesystem::path listFile = scenesDir / "build.json";
    const std::string shown = listFile.string();
    BuildList out;
    // `where` is the place inside the file; when empty, only the file name precedes the message.
    auto problem = [&](const std::string& where, const std::string& what) {
        out.problems.push_back(shown + ": " + (where.empty() ? "" : where + ": ") + what);
    };

    const AssetFile read = readAssetFile(listFile);
    if (!read) {
        out.problems.push_back(shown + ": cannot read the build list");
        return out;
    }
    const std::string& text = read.bytes;
    Json document;
    // Inside this block `problem` is the parse result and hides the lambda above. It already
    // starts with the file name, so it is added as it is.
    if (auto problem = parseDocument(shown, text, document)) {
        out.problems.push_back(*problem);
        return out;
    }
    if (!document.is_object() || !document.contains("scenes")) {
        problem("", "expected an object {\"scenes\": [{\"name\", \"file\"}, ...]}");
        return out;
    }
    for (const auto& [key, value] : document.items())
        if (key != "scenes") problem(key, "unknown entry; the build list has \"scenes\"");
    // The key is known to exist here, so the non-const [] does not insert an empty entry.
    const Json& scenes = document["scenes"];
    if (!scenes.is_array() || scenes.empty()) {
        problem("scenes", "expected a list of at least one scene {\"name\", \"file\"}");
        return out;
    }

    // A name is added even if its entry fails another check, so a later duplicate is still
    // reported.
    std::set<std::string> names;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string where = "scenes[" + std::to_string(i) + "]";
        const Json& entry = scenes[i];
        if (!entry.is_object()) {
            problem(where, "expected an object {\"name\", \"file\"}");
            continue;
        }
        bool ok = true;
        for (const auto& [key, value] : entry.items())
            if (key != "name" && key != "file") {
                problem(where + "." + key, "unknown entry; a scene has \"name\" and \"file\"");
                ok = false;
            }
        const auto name = entry.find("name");
        const auto file = entry.find("file");
        if (name == entry.end() || !name->is_string() ||
            name->get_ref<const std::string&>().empty()) {
            problem(where + ".name", "expected the scene's name (a text that is not empty)");
            ok = false;
        } else if (!names.insert(name->get<std::string>()).second) {
            problem(where + ".name",
                    "scene " + inQuotes(name->get<std::string>()) + " is listed twice");
            ok = false;
        }
        // Set by the last test below, only once the file is a text that passed isPlainRelative.
        std::filesystem::path path;
        if (file == entry.end() || !file->is_string()) {
            problem(where + ".file", "expected the scene's file (a text)");
            ok = false;
        } else if (const std::filesystem::path relative = file->get<std::string>();
                   !isPlainRelative(relative)) {
            problem(where + ".file", inQuotes(file->get<std::string>()) +
                                         " must be a path inside the scenes folder");
            ok = false;
        } else if (path = scenesDir / relative; !isAssetFile(path)) {
            problem(where + ".file", "no scene file " + inQuotes(path.string()));
            ok = false;
        }
        if (!ok) continue;
        // The path is copied, but the registry is held by reference and must outlive the returned
        // list. Only the file's existence was checked above; its contents are read when the scene
        // is loaded.
        out.scenes.push_back({name->get<std::string>(), [&registry, path](World& world) {
                                  return SceneLoader(registry).loadFile(world, path);
                              }});
    }
    // Callers get either the full list or only problems, never a list with some scenes left out.
    if (!out.problems.empty()) out.scenes.clear();
    return out;
}

}  // namespace platform
