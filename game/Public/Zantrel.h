#pragma once

// The game module's export decoration: the module is linked into the executable, so it adds nothing here.
#define ZANTREL_API
