// The scans on a processor for which the suite has no vector code of its
// own: the C library's memchr, vectorised where the library can.

#include "scan_parts.hpp"

namespace seq::scan {

const Scans& fastest() {
    return parts::library();
}

std::span<const Scans* const> parts::vector_scans() {
    return {};
}

} // namespace seq::scan
