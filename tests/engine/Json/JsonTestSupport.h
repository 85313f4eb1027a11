#pragma once

#include "Containers/StringConv.h"
#include "Json.h"

#include <string>

// Small helpers shared by the JSON tests: text in and out as UTF-8, reading a text as an object.
namespace JsonTest
{
	inline FString Text(const char* Utf8) { return FromUtf8(Utf8); }
	inline std::string Utf8(const FString& Text) { return ToUtf8(Text); }

	/** The object read from Json, or null when the reader refuses it. */
	inline TSharedPtr<FJsonObject> Read(const FString& Json, FString* OutError = nullptr)
	{
		TSharedPtr<FJsonObject> Object;
		const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Json);
		if (!FJsonSerializer::Deserialize(Reader, Object)) Object.Reset();
		if (OutError) *OutError = Reader->GetErrorMessage();
		return Object;
	}

	inline TSharedPtr<FJsonObject> Read(const char* Utf8Json) { return Read(Text(Utf8Json)); }
}
