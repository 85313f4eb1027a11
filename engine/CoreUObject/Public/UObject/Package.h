#pragma once

#include "Misc/Guid.h"
#include "UObject/Object.h"

/** A package: the outermost object of a set of objects; script packages hold the compiled-in types. */
class UPackage : public UObject
{
	DECLARE_CLASS(UPackage, UObject)
public:
	EPackageFlags GetPackageFlags() const { return PackageFlags; }
	void SetPackageFlags(EPackageFlags Add) { PackageFlags |= Add; }
	bool HasAnyPackageFlags(EPackageFlags Test) const { return (PackageFlags & Test) != PKG_None; }
	const FGuid& GetGuid() const { return Guid; }
	void SetGuid(const FGuid& InGuid) { Guid = InGuid; }

private:
	EPackageFlags PackageFlags = PKG_None;
	FGuid Guid;
};
