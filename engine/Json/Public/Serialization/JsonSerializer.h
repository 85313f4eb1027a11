#pragma once

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonWriter.h"
#include "Templates/SharedPointer.h"

/** Turns JSON objects into text and back. */
class FJsonSerializer
{
public:
	/**
	 * Writes Object (members in their order) with Writer, closing it unless told not to. A member
	 * with a null value pointer is written as null. Returns the writer's Close result when it
	 * closes the writer, else true. The object is only read.
	 */
	template <class CharType, class PrintPolicy>
	static bool Serialize(const TSharedRef<FJsonObject>& Object, const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
	{
		Writer->ReserveAdditional(EstimateObject(*Object, 1, PrintPolicy::LineOverhead));
		WriteObject(*Writer, nullptr, *Object);
		return bCloseWriter ? Writer->Close() : true;
	}

	/**
	 * Reads the reader's whole text as one JSON object into OutObject (see TJsonReader). False
	 * when the text is not exactly one object; OutObject is then left as it was and the reader's
	 * GetErrorMessage() says why.
	 */
	template <class CharType>
	static bool Deserialize(const TSharedRef<TJsonReader<CharType>>& Reader, TSharedPtr<FJsonObject>& OutObject)
	{
		return Reader->ReadObject(OutObject);
	}

private:
	template <class WriterType>
	static void WriteObject(WriterType& Writer, const FString* Identifier, const FJsonObject& Object)
	{
		Identifier ? Writer.WriteObjectStart(*Identifier) : Writer.WriteObjectStart();
		for (const auto& Member : Object.Values) WriteValue(Writer, &Member.Key, Member.Value.Get());
		Writer.WriteObjectEnd();
	}

	template <class WriterType>
	static void WriteValue(WriterType& Writer, const FString* Identifier, const FJsonValue* Value)
	{
		const EJson Type = Value ? Value->Type : EJson::Null;
		switch (Type)
		{
		case EJson::String:
			if (const auto* Text = static_cast<const FJsonValueString*>(Value); Identifier)
				Writer.WriteValue(*Identifier, Text->GetValue());
			else
				Writer.WriteValue(Text->GetValue());
			return;
		case EJson::Number:
			Identifier ? Writer.WriteValue(*Identifier, Value->AsNumber()) : Writer.WriteValue(Value->AsNumber());
			return;
		case EJson::Boolean:
			Identifier ? Writer.WriteValue(*Identifier, Value->AsBool()) : Writer.WriteValue(Value->AsBool());
			return;
		case EJson::Array:
			Identifier ? Writer.WriteArrayStart(*Identifier) : Writer.WriteArrayStart();
			for (const TSharedPtr<FJsonValue>& Element : Value->AsArray()) WriteValue(Writer, nullptr, Element.Get());
			Writer.WriteArrayEnd();
			return;
		case EJson::Object:
			if (const TSharedPtr<FJsonObject>* Inner = nullptr; Value->TryGetObject(Inner) && Inner->IsValid())
			{
				WriteObject(Writer, Identifier, **Inner);
				return;
			}
			break;
		case EJson::None:
		case EJson::Null:
			break;
		}
		Identifier ? Writer.WriteNull(*Identifier) : Writer.WriteNull();
	}

	/** About how many characters the object takes, so the text grows once rather than step by step. */
	static int32 EstimateObject(const FJsonObject& Object, int32 Depth, int32 LineOverhead);
	static int32 EstimateValue(const FJsonValue* Value, int32 Depth, int32 LineOverhead);
};
