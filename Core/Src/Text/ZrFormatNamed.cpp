/*
 * Expands %name% placeholders by cutting the template at each percent sign, so the pieces
 * alternate between literal text and names to look up.
 */
#include "ZrFormatNamed.h"

FString appFormat(FString Template, const TMultiMap<FString, FString>& Args)
{
	guard(appFormat);
	FString Result;
	UBOOL InPlaceholder = 0;
	const TCHAR* Piece = *Template;
	for (;;)
	{
		const TCHAR* Percent = Piece;
		while (*Percent && *Percent != '%')
			Percent++;
		const UBOOL Closed = *Percent == '%';
		const FString Text(static_cast<INT>(Percent - Piece), Piece);
		if (!InPlaceholder)
		{
			Result += Text;
		}
		else if (const FString* Value = Args.Find(Text))
		{
			Result += *Value;
		}
		else
		{
			// An unknown name stays as written, so "50% off" comes back unchanged.
			Result += TEXT("%");
			Result += Text;
			if (Closed)
				Result += TEXT("%");
		}
		if (!Closed)
			return Result;
		Piece = Percent + 1;
		InPlaceholder = !InPlaceholder;
	}
	unguard;
}
