#pragma once

#include "Net/NetPacket.h"

class FProperty;
class UFunction;

/*
 * A remote call's parameters travel member by member through reflection, in declared order:
 * a text (FStrProperty) as FNetPacketWriter::WriteString, a bool as one byte 0 or 1, a record
 * (FStructProperty) as its members in declared order (the base's first), an array as its count
 * (uint32) and its elements. The return value does not travel. Other property kinds (events)
 * cannot travel.
 */

/** Appends the parameters in Parms (a block laid out for Function). False when one cannot travel. */
bool WriteNetParameters(const UFunction* Function, const void* Parms, FNetPacketWriter& Writer);

/**
 * Reads the parameters into Parms, a block for Function made with each parameter's defaults
 * (FFunctionParams), replacing each value whole. False when the bytes do not hold exactly these
 * parameters (the reader's error flag is then set); Parms then holds valid values, safe to destroy.
 */
bool ReadNetParameters(const UFunction* Function, FNetPacketReader& Reader, void* Parms);

/** Appends one value of Property at Value (not at its container). False when its kind cannot travel. */
bool WriteNetValue(const FProperty* Property, const void* Value, FNetPacketWriter& Writer);
/**
 * Reads one value of Property into Value (not its container), which must hold a valid value.
 * False, with the reader's error flag set, when the bytes do not hold one or its kind cannot
 * travel; Value then holds a valid value, safe to destroy.
 */
bool ReadNetValue(const FProperty* Property, FNetPacketReader& Reader, void* Value);
