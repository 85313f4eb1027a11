/*
 * Copies a function's parameters between its parameter block and a packet by walking the reflected
 * properties. Strings, bools, structs and arrays can travel, the last two by recursion into their
 * members or elements; another type makes the copy fail. Values carry no names or types, so both
 * machines must declare the function and its structs alike.
 */
#include "Net/NetParameters.h"

#include "UObject/Class.h"
#include "UObject/UnrealType.h"

namespace
{
	// The return value is left out, so it is neither sent nor expected on reading.
	bool IsTravellingParameter(const FProperty* Property)
	{
		return Property->HasAnyPropertyFlags(CPF_Parm) && !Property->HasAnyPropertyFlags(CPF_ReturnParm);
	}
}

// On false, the values before the unsupported one are already in Writer, so its contents are not a
// usable packet.
bool WriteNetValue(const FProperty* Property, const void* Value, FNetPacketWriter& Writer)
{
	if (CastField<FStrProperty>(Property))
	{
		Writer.WriteString(FStrProperty::GetPropertyValue(Value));
		return true;
	}
	if (CastField<FBoolProperty>(Property))
	{
		Writer.WriteUInt8(FBoolProperty::GetPropertyValue(Value) ? 1 : 0);
		return true;
	}
	if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
	{
		for (TFieldIterator<FProperty> It(Struct->Struct); It; ++It)
			if (!WriteNetValue(*It, It->ContainerPtrToValuePtr(Value), Writer)) return false;
		return true;
	}
	if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
	{
		// The helper takes a non-const pointer; the array is only read here.
		FScriptArrayHelper Helper(Array, const_cast<void*>(Value));
		Writer.WriteUInt32(uint32(Helper.Num()));
		for (int32 I = 0; I < Helper.Num(); ++I)
			if (!WriteNetValue(Array->Inner, Helper.GetRawPtr(I), Writer)) return false;
		return true;
	}
	return false;
}

// Value must already hold a constructed value, since an array is emptied in place. A failure
// midway leaves the earlier members or elements overwritten.
bool ReadNetValue(const FProperty* Property, FNetPacketReader& Reader, void* Value)
{
	if (CastField<FStrProperty>(Property))
	{
		FString Text;
		if (!Reader.ReadString(Text)) return false;
		FStrProperty::SetPropertyValue(Value, Text);
		return true;
	}
	if (CastField<FBoolProperty>(Property))
	{
		bool bValue = false;
		if (!Reader.ReadBool(bValue)) return false;
		FBoolProperty::SetPropertyValue(Value, bValue);
		return true;
	}
	if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
	{
		for (TFieldIterator<FProperty> It(Struct->Struct); It; ++It)
			if (!ReadNetValue(*It, Reader, It->ContainerPtrToValuePtr(Value))) return false;
		return true;
	}
	if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
	{
		// Every element takes at least one byte; elements are added one by one as they are read,
		// so a count that the packet does not back never allocates.
		uint32 Count = 0;
		if (!Reader.ReadCount(Count, 1)) return false;
		FScriptArrayHelper Helper(Array, Value);
		Helper.EmptyValues();
		for (uint32 I = 0; I < Count; ++I)
			if (!ReadNetValue(Array->Inner, Reader, Helper.GetRawPtr(Helper.AddValues(1)))) return false;
		return true;
	}
	Reader.SetError();
	return false;
}

bool WriteNetParameters(const UFunction* Function, const void* Parms, FNetPacketWriter& Writer)
{
	for (TFieldIterator<FProperty> It(Function); It; ++It)
		if (IsTravellingParameter(*It) && !WriteNetValue(*It, It->ContainerPtrToValuePtr(Parms), Writer)) return false;
	return true;
}

bool ReadNetParameters(const UFunction* Function, FNetPacketReader& Reader, void* Parms)
{
	for (TFieldIterator<FProperty> It(Function); It; ++It)
		if (IsTravellingParameter(*It) && !ReadNetValue(*It, Reader, It->ContainerPtrToValuePtr(Parms))) return false;
	// Bytes left over count as a mismatch: a function with one bool expects 1 byte, so a second
	// byte fails the read.
	if (Reader.IsCompleteAndValid()) return true;
	Reader.SetError();
	return false;
}
