#pragma once

// JSON and the record converter, as code that converts records usually includes them.
#include "Json.h"
#include "JsonObjectConverter.h"
