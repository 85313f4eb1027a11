#pragma once

// The module's export decoration: the module is linked into the executable, so it adds nothing here.
#define VIZIDERORED_API
