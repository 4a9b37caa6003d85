#pragma once
#include "util/Value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// The user defaults store: the user's values over a registered-defaults layer, with a run-only
/// override layer on top (the command line's --set), change observation of a key, and an atomic
/// `synchronize` to the user's property-list file.
class Settings {
public:
    /// Called with the key's old and new effective values.
    using Observer = std::function<void(const Value& oldValue, const Value& newValue)>;

    /// An observation; it ends when the handle is destroyed.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&&) noexcept = default;
        Observation& operator=(Observation&&) noexcept = default;
        ~Observation();

    private:
        friend class Settings;
        std::weak_ptr<void> state_;
        int id_ = 0;
    };

    explicit Settings(std::filesystem::path file = {});
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    [[nodiscard]] const std::filesystem::path& file() const;

    /// Reads the user's file. A missing file is an empty store; an unreadable or broken one is
    /// logged once and left alone until the next save, which first keeps a ".broken" copy.
    void load();

    /// Adds the values of `defaults` (a dictionary) to the registered defaults.
    void registerDefaults(const Value& defaults);

    /// Effective value: override, then user value, then registered default; nullptr when none.
    [[nodiscard]] const Value* objectForKey(std::string_view key) const;
    /// Every key that has a value in any layer, sorted.
    [[nodiscard]] std::vector<std::string> keys() const;
    /// Whether the user layer (or the override layer) holds the key; registered defaults do not count.
    [[nodiscard]] bool hasUserValue(std::string_view key) const;

    [[nodiscard]] bool boolForKey(std::string_view key) const;
    [[nodiscard]] std::int64_t integerForKey(std::string_view key) const;
    [[nodiscard]] double doubleForKey(std::string_view key) const;
    [[nodiscard]] std::string stringForKey(std::string_view key) const;
    [[nodiscard]] Value::Array arrayForKey(std::string_view key) const;
    [[nodiscard]] Value dictionaryForKey(std::string_view key) const;

    void setObject(std::string_view key, Value value);
    void setBool(std::string_view key, bool v) { setObject(key, Value(v)); }
    void setInteger(std::string_view key, std::int64_t v) { setObject(key, Value(v)); }
    void setDouble(std::string_view key, double v) { setObject(key, Value(v)); }
    void setString(std::string_view key, std::string v) { setObject(key, Value(std::move(v))); }
    void removeObject(std::string_view key);

    /// A value for this run only: it wins over the user's value and is never written.
    void setOverride(std::string_view key, Value value);

    /// Observes changes of one key's effective value (also changes made by other observers).
    [[nodiscard]] Observation observe(std::string_view key, Observer observer);

    /// Writes the user layer to the file atomically when it changed since the last write.
    /// Returns false when the write failed. Does nothing when the store is read-only.
    bool synchronize();
    /// A read-only store never writes its file (the command-line tool runs this way).
    void setReadOnly(bool readOnly);

    /// Whether the last `load` found a file it could not read.
    [[nodiscard]] bool loadedBrokenFile() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    void notify(std::string_view key, const Value& oldValue);
};

} // namespace ondrelle
