/*
 * Provides a small tree of values: a record maps strings to values, and a value may itself hold a
 * list or another record. Lookups go through one linear search, and the typed readers build on it,
 * answering a missing key or an unsuitable kind with a default or nullptr instead of throwing.
 * Setting a key replaces its old value, so keys stay unique. The members that handle stored values
 * are defined after both classes, since the two types contain each other.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quiva {

// Declared ahead because the list and the record below hold values of this type before it is
// complete, which std::vector permits.
class RecordValue;
using RecordList = std::vector<RecordValue>;

// A string-keyed record that keeps its keys in insertion order. Readers ask
// for a key with a default, which also stands for a null value.
class Record {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<std::string, RecordValue>> entries);

    void set(const std::string& key, RecordValue value);
    // nullptr when the key is absent.
    const RecordValue* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    // Throws std::out_of_range when the key is absent.
    const RecordValue& at(const std::string& key) const;
    std::vector<std::string> keys() const;
    // Defined below RecordValue: Clang needs it complete to count entries.
    std::size_t size() const;

    // Missing or null keys give the default; so does a value of another kind.
    std::int64_t integer(const std::string& key, std::int64_t fallback = 0) const;
    double number(const std::string& key, double fallback = 0.0) const;
    std::string text(const std::string& key, const std::string& fallback = "") const;
    const Record* record(const std::string& key) const;
    const RecordList* list(const std::string& key) const;

    bool operator==(const Record& other) const;

private:
    // Searched from the front, which suits small records; each key occurs once as long as entries
    // are added through set.
    std::vector<std::pair<std::string, RecordValue>> _entries;
};

// Holds exactly one kind at a time. The constructors are implicit so that plain values can be
// written straight into a record's braces.
class RecordValue {
public:
    using Data = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, RecordList, Record>;

    RecordValue() : data(nullptr) {}
    RecordValue(std::nullptr_t) : data(nullptr) {}
    RecordValue(bool value) : data(value) {}
    // The separate integer overloads give each width an exact match; without them a call would be
    // ambiguous between bool, double and the rest. They are stored as int64_t, so unsigned values
    // must fit its range.
    RecordValue(int value) : data(static_cast<std::int64_t>(value)) {}
    RecordValue(long value) : data(static_cast<std::int64_t>(value)) {}
    RecordValue(long long value) : data(static_cast<std::int64_t>(value)) {}
    RecordValue(unsigned long value) : data(static_cast<std::int64_t>(value)) {}
    RecordValue(unsigned long long value) : data(static_cast<std::int64_t>(value)) {}
    RecordValue(double value) : data(value) {}
    // Without this overload a string literal would turn into a bool, as that conversion ranks
    // before the one to std::string. The pointer must not be null.
    RecordValue(const char* value) : data(std::string(value)) {}
    RecordValue(std::string value) : data(std::move(value)) {}
    RecordValue(RecordList value) : data(std::move(value)) {}
    RecordValue(Record value) : data(std::move(value)) {}

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
    bool is_integer() const { return std::holds_alternative<std::int64_t>(data); }
    // A bool is not a number here, so the numeric readers answer it with their default.
    bool is_number() const { return is_integer() || std::holds_alternative<double>(data); }
    bool is_text() const { return std::holds_alternative<std::string>(data); }
    // Whole and real numbers both read as numbers.
    double as_number() const {
        if (auto i = std::get_if<std::int64_t>(&data)) return static_cast<double>(*i);
        // Throws std::bad_variant_access for a value that is no number; Record::number checks
        // is_number first.
        return std::get<double>(data);
    }
    std::int64_t as_integer() const {
        // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The real number must lie within the
        // int64_t range.
        if (auto d = std::get_if<double>(&data)) return static_cast<std::int64_t>(*d);
        return std::get<std::int64_t>(data);
    }
    // This and the two readers below throw std::bad_variant_access on another kind, and their
    // references live no longer than the value.
    const std::string& as_text() const { return std::get<std::string>(data); }
    const Record& as_record() const { return std::get<Record>(data); }
    const RecordList& as_list() const { return std::get<RecordList>(data); }

    // The kinds must agree as well, so the whole number 1 differs from the real number 1.0.
    bool operator==(const RecordValue& other) const { return data == other.data; }

    Data data;
};

// Going through set makes a repeated key keep its first place with its last value. The entries are
// copied, as an initializer list is read-only.
inline Record::Record(std::initializer_list<std::pair<std::string, RecordValue>> entries) {
    for (const auto& entry : entries) set(entry.first, entry.second);
}

inline void Record::set(const std::string& key, RecordValue value) {
    for (auto& entry : _entries) {
        if (entry.first == key) {
            // The entry keeps its position: setting a, b and then a again leaves the order a, b.
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(key, std::move(value));
}

// The pointer leads into the entry storage, so adding a key may leave it dangling.
inline const RecordValue* Record::find(const std::string& key) const {
    for (const auto& entry : _entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

inline const RecordValue& Record::at(const std::string& key) const {
    if (auto value = find(key)) return *value;
    throw std::out_of_range("no key '" + key + "' in the record");
}

inline std::size_t Record::size() const { return _entries.size(); }

inline std::vector<std::string> Record::keys() const {
    std::vector<std::string> names;
    for (const auto& entry : _entries) names.push_back(entry.first);
    return names;
}

inline std::int64_t Record::integer(const std::string& key, std::int64_t fallback) const {
    auto value = find(key);
    // A real number is converted rather than refused: 2.9 reads as 2.
    return value && value->is_number() ? value->as_integer() : fallback;
}

inline double Record::number(const std::string& key, double fallback) const {
    auto value = find(key);
    return value && value->is_number() ? value->as_number() : fallback;
}

inline std::string Record::text(const std::string& key, const std::string& fallback) const {
    auto value = find(key);
    return value && value->is_text() ? value->as_text() : fallback;
}

inline const Record* Record::record(const std::string& key) const {
    auto value = find(key);
    // Another kind gives nullptr just as a missing key does. The result points into this record
    // and must not outlive it.
    return value ? std::get_if<Record>(&value->data) : nullptr;
}

inline const RecordList* Record::list(const std::string& key) const {
    auto value = find(key);
    return value ? std::get_if<RecordList>(&value->data) : nullptr;
}

// Compares in order, so records with the same entries in a different order are unequal.
inline bool Record::operator==(const Record& other) const { return _entries == other._entries; }

}  // namespace quiva
