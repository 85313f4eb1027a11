/*
 * Converts between UTF-16 and UTF-8, and narrows UTF-16 to ASCII. Malformed input does not stop a
 * conversion: a replacement takes its place, '?' in byte output and U+FFFD in UTF-16 output. The
 * functions share no state.
 */
#include "Containers/StringConv.h"

namespace StringConv
{
	std::string ToUtf8(std::u16string_view Text)
	{
		std::string Out;
		Out.reserve(Text.size());
		for (size_t I = 0; I < Text.size(); ++I)
		{
			uint32 C = Text[I];
			if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
			{
				// Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
				C = 0x10000 + ((C - 0xD800) << 10) + (uint32(Text[I + 1]) - 0xDC00);
				++I;
			}
			else if ((C >= 0xD800 && C <= 0xDFFF) || C == 0xFFFE || C == 0xFFFF)
			{
				// An unpaired surrogate, U+FFFE or U+FFFF becomes one '?'.
				Out.push_back('?');
				continue;
			}

			if (C < 0x80)
			{
				Out.push_back(char(C));
			}
			else if (C < 0x800)
			{
				Out.push_back(char(0xC0 | (C >> 6)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
			else if (C < 0x10000)
			{
				Out.push_back(char(0xE0 | (C >> 12)));
				Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
			else
			{
				Out.push_back(char(0xF0 | (C >> 18)));
				Out.push_back(char(0x80 | ((C >> 12) & 0x3F)));
				Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
		}
		return Out;
	}

	std::u16string FromUtf8(std::string_view Bytes)
	{
		std::u16string Out;
		// Enough for any input, as no byte yields more than one unit.
		Out.reserve(Bytes.size());
		const auto Byte = [&](size_t I) { return uint8(Bytes[I]); };
		size_t I = 0;
		while (I < Bytes.size())
		{
			const uint8 Lead = Byte(I);
			if (Lead < 0x80)
			{
				Out.push_back(Lead);
				++I;
				continue;
			}
			// Length and the allowed range of the second byte (excludes overlongs, surrogates, > U+10FFFF).
			int Count = 0;
			uint8 Lo = 0x80, Hi = 0xBF;
			uint32 C = 0;
			if (Lead >= 0xC2 && Lead <= 0xDF) { Count = 1; C = Lead & 0x1F; }
			else if (Lead >= 0xE0 && Lead <= 0xEF)
			{
				Count = 2; C = Lead & 0x0F;
				if (Lead == 0xE0) Lo = 0xA0;
				if (Lead == 0xED) Hi = 0x9F;
			}
			else if (Lead >= 0xF0 && Lead <= 0xF4)
			{
				Count = 3; C = Lead & 0x07;
				if (Lead == 0xF0) Lo = 0x90;
				if (Lead == 0xF4) Hi = 0x8F;
			}
			else
			{
				Out.push_back(0xFFFD);
				++I;
				continue;
			}
			size_t J = I + 1;
			bool Valid = true;
			for (int K = 0; K < Count; ++K, ++J)
			{
				const uint8 Lower = K == 0 ? Lo : 0x80;
				const uint8 Upper = K == 0 ? Hi : 0xBF;
				if (J >= Bytes.size() || Byte(J) < Lower || Byte(J) > Upper)
				{
					Valid = false;
					break;
				}
				// Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
				C = (C << 6) | (Byte(J) & 0x3F);
			}
			if (!Valid)
			{
				// The maximal ill-formed subpart (lead plus the valid continuation bytes) is one U+FFFD.
				Out.push_back(0xFFFD);
				// J stands on the byte that did not fit, which is read again as a new lead: E2 82
				// 41 gives U+FFFD, then 'A'.
				I = J;
				continue;
			}
			if (C >= 0x10000)
			{
				C -= 0x10000;
				Out.push_back(char16_t(0xD800 + (C >> 10)));
				Out.push_back(char16_t(0xDC00 + (C & 0x3FF)));
			}
			else
			{
				Out.push_back(char16_t(C));
			}
			I = J;
		}
		return Out;
	}

	std::string ToAnsi(std::u16string_view Text)
	{
		std::string Out;
		Out.reserve(Text.size());
		// Works per unit, so a surrogate pair becomes two '?'.
		for (const char16_t C : Text) Out.push_back(C > 0x7F ? '?' : char(C));
		return Out;
	}
}
