#include "TextFileManager.h"

#include "HAL/FileManager.h"
#include "HAL/PlatformFile.h"
#include "Misc/FileHelper.h"
#include "UObject/Stack.h"

#include <limits>

bool UTextFileManager::SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting)
{
	// Nothing is examined here: a trailing separator gives two in a row, which the path rules fold.
	FString Path = std::move(SaveDirectory);
	Path.Append("\\");
	Path.Append(*FileName, FileName.Len());

	if (!AllowOverWriting && FPlatformFileManager::Get().GetPlatformFile().FileExists(*Path)) return false;

	// The whole content is built before the file is opened, in storage reserved once.
	int64 ContentLength = 0;
	for (const FString& Line : SaveText) ContentLength += int64(Line.Len()) + 2;
	if (ContentLength > std::numeric_limits<int32>::max()) return false; // more than a text can hold
	FString Content;
	Content.Reserve(int32(ContentLength));
	for (const FString& Line : SaveText)
	{
		Content.Append(*Line, Line.Len());
		Content.Append(TEXT("\r\n"), 2);
	}

	return FFileHelper::SaveStringToFile(Content, *Path, EEncodingOptions::AutoDetect, &IFileManager::Get());
}

DEFINE_FUNCTION(UTextFileManager::execSaveArrayText)
{
	(void)Context;
	P_GET_PROPERTY(FStrProperty, SaveDirectory);
	P_GET_PROPERTY(FStrProperty, FileName);
	P_GET_TARRAY(FString, SaveText);
	P_GET_UBOOL(AllowOverWriting);
	P_FINISH;
	*static_cast<bool*>(RESULT_PARAM) = SaveArrayText(SaveDirectory, FileName, SaveText, AllowOverWriting);
}
