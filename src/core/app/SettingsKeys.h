#pragma once
// The keys moved to util/, below every subsystem that reads them.
#include "util/SettingsKeys.h"
