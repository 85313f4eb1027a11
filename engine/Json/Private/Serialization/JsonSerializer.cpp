/*
 * Guesses the length of an object's JSON text so that Serialize can reserve room before writing.
 * EstimateObject and EstimateValue call each other down the tree; a poor guess costs memory or a
 * regrowth, not correct output.
 */
#include "Serialization/JsonSerializer.h"

namespace
{
	// Characters of a member besides its name and value: quotes, colon, comma.
	constexpr int32 MemberPunctuation = 4;
	constexpr int32 NumberGuess = 8;
	// Enough for estimates of any realistic size; the real text may still grow past it.
	constexpr int32 EstimateCap = 1 << 28;
}

int32 FJsonSerializer::EstimateObject(const FJsonObject& Object, int32 Depth, int32 LineOverhead)
{
	int64 Total = 2 + LineOverhead;
	const int32 Indent = LineOverhead ? Depth : 0;
	for (const auto& Member : Object.Values)
	{
		// Counts a comma even for the last member: condensed {"ab":"xyz"} gives 2 + 6 + 5 = 13 for
		// 12 characters.
		Total += Member.Key.Len() + MemberPunctuation + LineOverhead + Indent;
		Total += EstimateValue(Member.Value.Get(), Depth + 1, LineOverhead);
		// Stopping here keeps the int64 sum within int32 for the return.
		if (Total > EstimateCap) return EstimateCap;
	}
	return int32(Total);
}

int32 FJsonSerializer::EstimateValue(const FJsonValue* Value, int32 Depth, int32 LineOverhead)
{
	if (!Value) return NumberGuess;
	switch (Value->Type)
	{
	case EJson::String:
		// Two quotes; escapes are not counted.
		return static_cast<const FJsonValueString*>(Value)->GetValue().Len() + 2;
	case EJson::Array:
	{
		int64 Total = 2 + LineOverhead;
		for (const TSharedPtr<FJsonValue>& Element : Value->AsArray())
		{
			Total += 1 + LineOverhead + (LineOverhead ? Depth : 0) + EstimateValue(Element.Get(), Depth + 1, LineOverhead);
			if (Total > EstimateCap) return EstimateCap;
		}
		return int32(Total);
	}
	case EJson::Object:
		if (const TSharedPtr<FJsonObject>* Inner = nullptr; Value->TryGetObject(Inner) && Inner->IsValid())
			return EstimateObject(**Inner, Depth, LineOverhead);
		return NumberGuess;
	default:
		return NumberGuess;
	}
}
