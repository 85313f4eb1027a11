#pragma once

#include "HAL/Platform.h"

/**
 * Identifies one binding of a delegate. Every new binding gets a new handle; a copy of a delegate
 * carries the handle of the binding it copies. A default handle is invalid.
 */
class FDelegateHandle
{
public:
	enum EGenerateNewHandleType { GenerateNewHandle };

	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType);

	bool IsValid() const { return ID != 0; }
	void Reset() { ID = 0; }

	bool operator==(const FDelegateHandle& Other) const { return ID == Other.ID; }
	bool operator!=(const FDelegateHandle& Other) const { return ID != Other.ID; }

private:
	uint64 ID = 0;
};

/** What every binding of a delegate can answer, whatever its signature. */
class IDelegateInstance
{
public:
	virtual ~IDelegateInstance() = default;

	/** False once the bound object is gone (a weak binding); raw and lambda bindings are always safe. */
	virtual bool IsSafeToExecute() const = 0;
	/** True when the binding calls a method of Object. */
	virtual bool HasSameObject(const void* Object) const = 0;
	virtual FDelegateHandle GetHandle() const = 0;
};
