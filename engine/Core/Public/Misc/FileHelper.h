#pragma once

#include "Containers/UnrealString.h"
#include "HAL/FileManager.h"

/** How SaveStringToFile encodes a text. */
enum class EEncodingOptions
{
	/** One byte per code unit when no unit exceeds 0x7F, else the mark FF FE and UTF-16LE. */
	AutoDetect,
};

struct FFileHelper
{
	/**
	 * Saves String to Filename through FileManager (CreateFileWriter: exclusive, created when missing,
	 * replaced whole, missing directories made on a second attempt). An empty text gives a zero-byte
	 * file; otherwise the bytes follow EncodingOptions. Returns true only when the file was opened,
	 * every byte written and the file closed without error; after a failed write or close, the file
	 * may hold part of the bytes.
	 */
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
		EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect,
		IFileManager* FileManager = &IFileManager::Get(), uint32 WriteFlags = FILEWRITE_None);
};
