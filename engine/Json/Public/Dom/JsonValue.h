#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

class FJsonObject;

/** The kind of a JSON value. None marks no value at all (a missing member). */
enum class EJson
{
	None,
	Null,
	String,
	Number,
	Boolean,
	Array,
	Object,
};

/**
 * One JSON value. Values are shared through TSharedPtr; a value owns what it holds (texts,
 * elements, members). The TryGet functions report whether the value is of a suitable kind and
 * leave their output unchanged when it is not; the As functions give an empty result instead.
 */
class FJsonValue
{
public:
	virtual ~FJsonValue() = default;

	/**
	 * The value as text: a string as it is, a number in fixed notation with up to six decimals
	 * (trailing zeros and a bare point removed, "-0" written "0"), true/false as "true"/"false".
	 * False for null, arrays and objects.
	 */
	virtual bool TryGetString(FString& OutString) const { (void)OutString; return false; }
	virtual bool TryGetNumber(double& OutNumber) const { (void)OutNumber; return false; }
	virtual bool TryGetBool(bool& OutBool) const { (void)OutBool; return false; }
	/** Points OutArray at the held elements, valid while this value lives. */
	virtual bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const { (void)OutArray; return false; }
	/** Points OutObject at the held object, valid while this value lives. */
	virtual bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const { (void)OutObject; return false; }

	/** The text of TryGetString, or empty. */
	FString AsString() const;
	/** The number, or 0. */
	double AsNumber() const;
	/** The boolean, or false. */
	bool AsBool() const;
	/** The elements, or an empty array. */
	const TArray<TSharedPtr<FJsonValue>>& AsArray() const;
	/** The object, or null. */
	TSharedPtr<FJsonObject> AsObject() const;

	bool IsNull() const { return Type == EJson::Null || Type == EJson::None; }

	EJson Type = EJson::None;

protected:
	explicit FJsonValue(EJson InType) : Type(InType) {}
};

class FJsonValueString : public FJsonValue
{
public:
	explicit FJsonValueString(FString InValue) : FJsonValue(EJson::String), Value(std::move(InValue)) {}
	bool TryGetString(FString& OutString) const override { OutString = Value; return true; }
	/** The held text without a copy. */
	const FString& GetValue() const { return Value; }

private:
	FString Value;
};

/** A number, held as a double whatever its text was. */
class FJsonValueNumber : public FJsonValue
{
public:
	explicit FJsonValueNumber(double InValue) : FJsonValue(EJson::Number), Value(InValue) {}
	bool TryGetString(FString& OutString) const override;
	bool TryGetNumber(double& OutNumber) const override { OutNumber = Value; return true; }

private:
	double Value;
};

class FJsonValueBoolean : public FJsonValue
{
public:
	explicit FJsonValueBoolean(bool InValue) : FJsonValue(EJson::Boolean), Value(InValue) {}
	bool TryGetString(FString& OutString) const override;
	bool TryGetBool(bool& OutBool) const override { OutBool = Value; return true; }

private:
	bool Value;
};

class FJsonValueNull : public FJsonValue
{
public:
	FJsonValueNull() : FJsonValue(EJson::Null) {}
};

class FJsonValueArray : public FJsonValue
{
public:
	explicit FJsonValueArray(TArray<TSharedPtr<FJsonValue>> InValue) : FJsonValue(EJson::Array), Value(std::move(InValue)) {}
	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override { OutArray = &Value; return true; }

private:
	TArray<TSharedPtr<FJsonValue>> Value;
};

class FJsonValueObject : public FJsonValue
{
public:
	explicit FJsonValueObject(TSharedPtr<FJsonObject> InValue) : FJsonValue(EJson::Object), Value(std::move(InValue)) {}
	bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override { OutObject = &Value; return true; }

private:
	TSharedPtr<FJsonObject> Value;
};
