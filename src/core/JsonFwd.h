#pragma once

// Light forward declarations of the RapidJSON document types, for headers that only pass
// JSON values around. Include core/Json.h where values are read or built.
#include "core/JsonConfig.h"

#include <rapidjson/fwd.h>
