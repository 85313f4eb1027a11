/*
 * Turns text into a small index through one shared table and back again. Names differing only in
 * ASCII case share an index, and the spelling seen first is the one ToString returns.
 */
#include "UObject/NameTypes.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace
{
	// Function-local so names made during static initialisation of any module find it ready.
	struct FNameTable
	{
		std::shared_mutex Mutex;
		// Entry 0 matches the "none" key below, so empty text and "NONE" both give index 0.
		std::deque<FString> Spellings{FString(TEXT("None"))};
		std::unordered_map<std::u16string, uint32> IndexByFolded{{u"none", 0u}};

		static FNameTable& Get()
		{
			static FNameTable Table;
			return Table;
		}

		uint32 FindOrAdd(const FString& Text)
		{
			if (Text.IsEmpty()) return 0;
			std::u16string Folded = Text.ToLower().Std();
			{
				std::shared_lock Lock(Mutex);
				if (const auto It = IndexByFolded.find(Folded); It != IndexByFolded.end()) return It->second;
			}
			std::unique_lock Lock(Mutex);
			// Another thread may have added the name between the two locks; emplace then keeps its
			// entry. The first new name gets index 1, the position push_back fills next.
			const auto [It, Added] = IndexByFolded.emplace(std::move(Folded), uint32(Spellings.size()));
			if (Added) Spellings.push_back(Text);
			return It->second;
		}

		FString Spelling(uint32 Index)
		{
			std::shared_lock Lock(Mutex);
			return Spellings[Index];
		}
	};
}

FName::FName(const TCHAR* Text) : Index(FNameTable::Get().FindOrAdd(FString(Text))) {}
FName::FName(const FString& Text) : Index(FNameTable::Get().FindOrAdd(Text)) {}
FName::FName(const ANSICHAR* Text) : Index(FNameTable::Get().FindOrAdd(FString(Text))) {}

FString FName::ToString() const { return FNameTable::Get().Spelling(Index); }
