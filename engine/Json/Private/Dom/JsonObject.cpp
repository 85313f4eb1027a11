/*
 * Reads and writes string members through Values; the read succeeds for whatever value type can
 * give itself as text, so the number 1.5 reads as "1.5".
 */
#include "Dom/JsonObject.h"

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& OutString) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	// A missing member and a null pointer both give false before any conversion.
	return Field && Field->IsValid() && (*Field)->TryGetString(OutString);
}

FString FJsonObject::GetStringField(const FString& FieldName) const
{
	FString Result;
	TryGetStringField(FieldName, Result);
	return Result;
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& StringValue)
{
	Values.Add(FieldName, MakeShared<FJsonValueString>(StringValue));
}
