/*
 * Stores settings in three layers and finds a key's effective value by searching overrides, then
 * user values, then registered defaults. The setters take the effective value before a change,
 * alter one layer and pass the old value to notify, which calls the key's observers only if the
 * effective value differs. Changes to the user layer mark the store dirty, and synchronize writes
 * that layer alone. Observations hold a weak reference to the shared state, so they may outlive
 * the store.
 */
#include "util/Settings.h"

#include "util/FileUtil.h"
#include "util/Log.h"

#include <algorithm>
#include <map>

namespace ondrelle {

struct Settings::State {
    std::filesystem::path file;
    Value::Dict user;
    Value::Dict registered;
    Value::Dict overrides;
    struct Entry {
        int id;
        std::string key;
        Observer fn;
    };
    std::vector<Entry> observers;
    int nextId = 1;
    bool dirty = false;
    bool readOnly = false;
    bool broken = false;
};

Settings::Observation::~Observation() {
    // A moved-from or default-made handle has an empty weak reference, so it erases nothing here.
    if (auto s = state_.lock()) {
        auto* state = static_cast<Settings::State*>(s.get());
        std::erase_if(state->observers, [this](const auto& e) { return e.id == id_; });
    }
}

Settings::Settings(std::filesystem::path file)
    : state_(std::make_shared<State>()) {
    state_->file = std::move(file);
}

Settings::~Settings() = default;

const std::filesystem::path& Settings::file() const {
    return state_->file;
}

void Settings::load() {
    // Only the user layer is replaced; overrides and registered defaults stay. Observers are not
    // told about values that change through a load.
    state_->user.clear();
    state_->broken = false;
    if (state_->file.empty()) return;
    std::error_code ec;
    // An error while looking for the file gives false as well, so it counts as a missing file.
    if (!std::filesystem::exists(state_->file, ec)) return;
    auto bytes = readFileBytes(state_->file);
    std::optional<Value> v;
    if (bytes) v = plist::parse(*bytes);
    if (!v || !v->isDict()) {
        state_->broken = true;
        ODLog("Settings file " + state_->file.string() + " could not be read; starting on the defaults");
        return;
    }
    state_->user = v->asDict();
}

void Settings::registerDefaults(const Value& defaults) {
    // A key registered again takes the newer default. Observers are not called.
    for (const auto& [k, v] : defaults.asDict())
        state_->registered[k] = v;
}

// The pointer leads into a layer, so callers that go on to change the store must copy the value
// first.
const Value* Settings::objectForKey(std::string_view key) const {
    if (auto it = state_->overrides.find(key); it != state_->overrides.end()) return &it->second;
    if (auto it = state_->user.find(key); it != state_->user.end()) return &it->second;
    if (auto it = state_->registered.find(key); it != state_->registered.end()) return &it->second;
    return nullptr;
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    for (const Value::Dict* layer : {&state_->overrides, &state_->user, &state_->registered})
        for (const auto& [k, v] : *layer)
            out.push_back(k);
    // A key may be present in several layers; sorting puts its copies side by side so that unique
    // can drop them.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool Settings::hasUserValue(std::string_view key) const {
    return state_->overrides.count(key) || state_->user.count(key);
}

bool Settings::boolForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    return v && v->toBool();
}
std::int64_t Settings::integerForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    return v ? v->toInt() : 0;
}
double Settings::doubleForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    return v ? v->toReal() : 0.0;
}
std::string Settings::stringForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (!v) return {};
    // An integer is given as decimal text, so 3 reads as "3"; values of other types read as an
    // empty string, like a missing key.
    if (v->isString()) return v->toString();
    if (v->isInteger()) return std::to_string(v->toInt());
    return {};
}
Value::Array Settings::arrayForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    return v ? v->asArray() : Value::Array{};
}
Value Settings::dictionaryForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    return v && v->isDict() ? *v : Value();
}

void Settings::notify(std::string_view key, const Value& oldValue) {
    const Value* now = objectForKey(key);
    // A copy, because an observer may change the store while later observers still need this
    // value. A key without a value counts as a default-made Value.
    const Value newValue = now ? *now : Value();
    // A user value hidden by an override can change without notice: with override 5, setting the
    // user value from 1 to 2 leaves the effective value at 5.
    if (newValue == oldValue) return;
    // Copy first: an observer may add or remove observers, or change settings itself.
    std::vector<std::pair<int, Observer>> targets;
    for (const auto& e : state_->observers)
        if (e.key == key) targets.emplace_back(e.id, e.fn);
    for (auto& [id, fn] : targets)
        fn(oldValue, newValue);
}

void Settings::setObject(std::string_view key, Value value) {
    const Value* before = objectForKey(key);
    const Value oldValue = before ? *before : Value();
    auto it = state_->user.find(key);
    // The comparison is with the user layer alone, so a value equal to the registered default is
    // still stored and later written.
    if (it != state_->user.end() && it->second == value) return;
    state_->user[std::string(key)] = std::move(value);
    state_->dirty = true;
    notify(key, oldValue);
}

void Settings::removeObject(std::string_view key) {
    auto it = state_->user.find(key);
    if (it == state_->user.end()) return;
    const Value* before = objectForKey(key);
    // The pointer may lead to the very entry erased below, so the value is copied first.
    const Value oldValue = before ? *before : Value();
    state_->user.erase(it);
    state_->dirty = true;
    notify(key, oldValue);
}

void Settings::setOverride(std::string_view key, Value value) {
    const Value* before = objectForKey(key);
    const Value oldValue = before ? *before : Value();
    // The dirty flag is left alone, since an override must not cause a write.
    state_->overrides[std::string(key)] = std::move(value);
    notify(key, oldValue);
}

Settings::Observation Settings::observe(std::string_view key, Observer observer) {
    Observation o;
    o.id_ = state_->nextId++;
    o.state_ = state_;
    state_->observers.push_back({o.id_, std::string(key), std::move(observer)});
    return o;
}

bool Settings::synchronize() {
    // Having nothing to write to counts as success, so callers see false only for a failed write.
    if (state_->readOnly || state_->file.empty()) return true;
    // A broken file is replaced even when no setting has changed.
    if (!state_->dirty && !state_->broken) return true;
    std::error_code ec;
    std::filesystem::create_directories(state_->file.parent_path(), ec);
    if (state_->broken) {
        // Keep what the user had before replacing it.
        std::filesystem::path copy = state_->file;
        // Appends to the file name itself, so "a.plist" is copied to "a.plist.broken" in the same
        // folder.
        copy += ".broken";
        std::filesystem::copy_file(state_->file, copy, std::filesystem::copy_options::overwrite_existing, ec);
        state_->broken = false;
    }
    if (!writeFileAtomically(state_->file, plist::toXml(Value(state_->user)))) {
        ODLog("Settings could not be written to " + state_->file.string());
        return false;
    }
    // Cleared only after a successful write, so unsaved changes stay marked when writing fails.
    state_->dirty = false;
    return true;
}

void Settings::setReadOnly(bool readOnly) {
    state_->readOnly = readOnly;
}
bool Settings::loadedBrokenFile() const {
    // The flag also goes back to false once synchronize has made its copy of the broken file.
    return state_->broken;
}

} // namespace ondrelle
