// Editing the resource tree: entries kept in the order the system's binary search expects.
#include "pe/pe_edit.h"

#include <algorithm>

namespace pe {

namespace {

ResourceKey NumberKey(uint16_t id) {
    ResourceKey key;
    key.id = id;
    return key;
}

// Named entries come first, then numbered ones in rising order.
template <typename Entry>
typename std::vector<Entry>::iterator SortedPlace(std::vector<Entry>* entries, uint16_t id) {
    // The result is the first numbered entry whose id is not below `id`, or the end. With ids 3, 5
    // and 14, asking for 6 gives the place of 14, where an insertion keeps the order. The list
    // must already be sorted.
    return std::find_if(entries->begin(), entries->end(),
                        [&](const Entry& e) { return !e.key.isText && e.key.id >= id; });
}

template <typename Entry>
Entry* FindOrAdd(std::vector<Entry>* entries, uint16_t id) {
    auto at = SortedPlace(entries, id);
    // SortedPlace stops only at numbered entries, so comparing the id is enough here.
    if (at != entries->end() && at->key.id == id) return &*at;
    Entry added;
    added.key = NumberKey(id);
    // Inserting may move the whole vector, so pointers taken into it earlier are no longer valid;
    // the returned one points at the entry's new place.
    return &*entries->insert(at, added);
}

ResourceType* FindTypeOf(ResourceTree& tree, uint16_t type) {
    for (ResourceType& t : tree.types) {
        if (!t.key.isText && t.key.id == type) return &t;
    }
    return nullptr;
}

}  // namespace

const ResourceType* FindType(const ResourceTree& tree, uint16_t type) {
    return FindTypeOf(const_cast<ResourceTree&>(tree), type);
}

ResourceName* FindNumbered(ResourceTree& tree, uint16_t type, uint16_t id) {
    ResourceType* t = FindTypeOf(tree, type);
    if (!t) return nullptr;
    for (ResourceName& n : t->names) {
        if (!n.key.isText && n.key.id == id) return n.languages.empty() ? nullptr : &n;
    }
    return nullptr;
}

const ResourceName* FindNumbered(const ResourceTree& tree, uint16_t type, uint16_t id) {
    return FindNumbered(const_cast<ResourceTree&>(tree), type, id);
}

void SetLeafData(ResourceLeaf* leaf, std::vector<unsigned char> data) {
    // The size is taken before the move, which leaves `data` without its contents.
    leaf->dataSize = uint32_t(data.size());
    leaf->ownData = std::move(data);
    leaf->hasOwnData = true;
}

void PutResource(ResourceTree* tree, uint16_t type, uint16_t id, uint32_t language,
                 std::vector<unsigned char> data) {
    // The inner call finds or adds the type, the outer one the name within it. The outer insertion
    // touches only that type's names, so the type stays where it is.
    ResourceName* name = FindOrAdd(&FindOrAdd(&tree->types, type)->names, id);
    // Languages are kept in rising order too, so the search ends at the wanted leaf, at the place
    // to insert it, or at the end.
    auto leaf = std::find_if(name->languages.begin(), name->languages.end(),
                             [&](const ResourceLeaf& l) { return l.language >= language; });
    if (leaf == name->languages.end() || leaf->language != language) {
        ResourceLeaf added;
        added.language = language;
        // The old iterator is invalid after the insertion, so the returned one replaces it.
        leaf = name->languages.insert(leaf, added);
    }
    SetLeafData(&*leaf, std::move(data));
}

void RemoveResource(ResourceTree* tree, uint16_t type, uint16_t id) {
    ResourceType* t = FindTypeOf(*tree, type);
    if (!t) return;
    t->names.erase(
        std::remove_if(t->names.begin(), t->names.end(),
                       [&](const ResourceName& n) { return !n.key.isText && n.key.id == id; }),
        t->names.end());
    if (!t->names.empty()) return;
    // Erasing names did not move the types, so `t` still points into the vector and its distance
    // from the start is its index.
    tree->types.erase(tree->types.begin() + (t - tree->types.data()));
}

void RemoveType(ResourceTree* tree, uint16_t type) {
    tree->types.erase(
        std::remove_if(tree->types.begin(), tree->types.end(),
                       [&](const ResourceType& t) { return !t.key.isText && t.key.id == type; }),
        tree->types.end());
}

}  // namespace pe
