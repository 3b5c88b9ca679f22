/*
 * Derives output paths that sit beside their inputs, a folder's display text, and the relative
 * path between two files.
 */
#include "prep/PathRules.h"

#include "core/OutputPaths.h"

namespace fs = std::filesystem;

namespace koPrep {

fs::path headerCopyPath(const fs::path& dataFile) {
    // stem() drops the extension, so 'dir/data.txt' also gives 'dir/data-w-header.csv'.
    std::string name = dataFile.stem().string() + "-w-header.csv";
    if (!dataFile.has_parent_path())
        return fs::path(name);
    return fs::path(dataFile.parent_path().string() + "/" + name);
}

fs::path cleanCopyPath(const fs::path& file) {
    std::string name = "clean-" + file.filename().string();
    std::string parent = file.parent_path().string();
    // A parent that already ends in '/', such as the root, gets no second slash: '/x.csv' gives
    // '/clean-x.csv'.
    if (parent.empty() || parent.back() == '/' || name.front() == '/')
        return fs::path(parent + name);
    return fs::path(parent + "/" + name);
}

std::string folderText(const fs::path& folder) {
    return folder.empty() ? std::string("the current directory") : folder.string();
}

} // namespace koPrep

fs::path relativePathTo(const fs::path& target, const fs::path& base) {
    const fs::path absoluteTarget = koML::resolvedPath(target);
    const fs::path absoluteBase = koML::resolvedPath(base);
    // Paths on different roots have no relative form, so the absolute target is returned.
    if (absoluteTarget.root_path() != absoluteBase.root_path())
        return absoluteTarget;

    auto t = absoluteTarget.begin();
    auto b = absoluteBase.begin();
    // Example: base '/a/b/s.json' and target '/a/c/d.csv' share '/a'. The base's folder 'b' adds
    // one "..", giving '../c/d.csv'.
    while (t != absoluteTarget.end() && b != absoluteBase.end() && *t == *b) {
        ++t;
        ++b;
    }
    fs::path result;
    if (b != absoluteBase.end()) {
        // The base's last component is its file name: the result starts at its folder.
        for (++b; b != absoluteBase.end(); ++b)
            result /= "..";
    }
    for (; t != absoluteTarget.end(); ++t)
        result /= *t;
    return result;
}
