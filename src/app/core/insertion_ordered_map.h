#pragma once

#include <QHash>
#include <QList>

namespace mirelo {

// A map that lists its keys in the order they were first inserted. Replacing the value of a
// key keeps its place; removing a key and inserting it again puts it last.
template <typename Key, typename Value> class InsertionOrderedMap {
public:
    bool contains(const Key& key) const { return _values.contains(key); }
    const Value* find(const Key& key) const {
        const auto found = _values.constFind(key);
        return found == _values.cend() ? nullptr : &found.value();
    }
    Value* find(const Key& key) {
        const auto found = _values.find(key);
        return found == _values.end() ? nullptr : &found.value();
    }

    // The value of `key`, created empty (and placed last) when the key is new.
    Value& operator[](const Key& key) {
        if (!_values.contains(key)) {
            _keys.append(key);
        }
        return _values[key];
    }
    void insert(const Key& key, const Value& value) { (*this)[key] = value; }

    bool remove(const Key& key) {
        if (!_values.remove(key)) {
            return false;
        }
        _keys.removeOne(key);
        return true;
    }

    const QList<Key>& keys() const { return _keys; }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }

private:
    QList<Key> _keys;
    QHash<Key, Value> _values;
};

} // namespace mirelo
