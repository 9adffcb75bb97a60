#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace titleimport {

// The names the file replacement gives its temporary files: "<target>.<process id>.<n>.tmp"
// beside the target. A run ended outright at the wrong moment can leave one behind; later
// runs recognise it by this name and remove it once its process is gone.

std::string temporary_name(std::string_view target, std::uint64_t process_id, int attempt);

// The process id in `name` when it is a temporary name for `target_stem` (the target's last
// path component), else 0.
std::uint64_t temporary_owner(std::string_view name, std::string_view target_stem);

}  // namespace titleimport
