// Which host operations each of the application's windows may call, and where its file
// operations may reach.
#pragma once

#include "base/result.hpp"
#include "platform/grants.hpp"

namespace nuvik::config {

// The application's table, built from constant data.
Result<platform::GrantTable> build_grant_table();

}  // namespace nuvik::config
