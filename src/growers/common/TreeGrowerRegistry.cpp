#include "growers/common/TreeGrowerRegistry.h"

namespace koML {

// One table per label type, made on first use; filled at start-up, read afterwards.
template <class T>
tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable() {
    static tNameTable<tTreeGrowerMaker<T>> table;
    return table;
}

template tNameTable<tTreeGrowerMaker<bool>>& treeGrowerTable<bool>();
template tNameTable<tTreeGrowerMaker<unsigned char>>& treeGrowerTable<unsigned char>();
template tNameTable<tTreeGrowerMaker<unsigned short>>& treeGrowerTable<unsigned short>();
template tNameTable<tTreeGrowerMaker<unsigned int>>& treeGrowerTable<unsigned int>();
template tNameTable<tTreeGrowerMaker<unsigned long long>>& treeGrowerTable<unsigned long long>();

} // namespace koML
