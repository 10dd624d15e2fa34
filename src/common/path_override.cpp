/*
 * Holds one replacement path per seam in a shared array that the setter writes and the getter
 * reads.
 */
#include "common/path_override.h"

#include <array>

namespace heheng {

namespace {

// The seam's enum value is the unchecked index, so a fourth seam needs a larger array.
std::array<QString, 3>& overrides() {
    // Built on first call, so use during static initialization works too.
    static std::array<QString, 3> paths;
    return paths;
}

}  // namespace

void set_path_override(PathSeam seam, const QString& path) {
    overrides()[static_cast<size_t>(seam)] = path;
}

const QString& path_override(PathSeam seam) {
    return overrides()[static_cast<size_t>(seam)];
}

}  // namespace heheng
