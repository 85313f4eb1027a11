#pragma once

// The everyday engine types, as the engine's own CoreMinimal.h gathers them.
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "HAL/Platform.h"
#include "Misc/CString.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"
