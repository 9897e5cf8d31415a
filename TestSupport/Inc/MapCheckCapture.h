// A feedback context that keeps what editor passes report through GWarn:
// map-check entries (kind, actor, text), the slow tasks begun and the
// status texts of their progress. It takes GWarn's place while it lives and
// puts the previous one back after.
#pragma once

#include "TestSupport.h"

#include <string>
#include <vector>

namespace ZrTest
{
class FMapCheckCapture final : public FFeedbackContext
{
public:
	struct FEntry
	{
		INT Kind;
		void* Actor;
		std::string Text;
	};
	std::vector<FEntry> Entries;
	std::vector<std::string> Tasks;
	std::vector<std::string> Statuses;
	std::vector<std::string> Lines;
	INT Clears = 0;
	INT Shows = 0;
	INT OpenTasks = 0;

	FMapCheckCapture() : Saved(GWarn) { GWarn = this; }
	~FMapCheckCapture() { GWarn = Saved; }
	FMapCheckCapture(const FMapCheckCapture&) = delete;
	FMapCheckCapture& operator=(const FMapCheckCapture&) = delete;

	void Serialize(const TCHAR* V, EName /*Event*/) override { Lines.push_back(Narrow(V)); }
	UBOOL YesNo(const TCHAR*) override { return 1; }
	void BeginSlowTask(const TCHAR* Task, UBOOL) override
	{
		Tasks.push_back(Narrow(Task));
		OpenTasks++;
	}
	void EndSlowTask() override { OpenTasks--; }
	UBOOL StatusUpdate(INT, INT, const TCHAR* Text) override
	{
		const std::string S = Narrow(Text);
		if (Statuses.empty() || Statuses.back() != S)
			Statuses.push_back(S);
		return 1;
	}
	void SetContext(FContextSupplier*) override {}
	void MapCheck_Clear() override
	{
		Entries.clear();
		Clears++;
	}
	void MapCheck_ShowConditionally() override { Shows++; }
	void MapCheck_Add(INT Kind, void* Actor, const TCHAR* Text) override
	{
		Entries.push_back({Kind, Actor, Narrow(Text)});
	}

	// How many entries have this text (and, when given, this actor).
	INT Count(const std::string& Text, const void* Actor = nullptr) const
	{
		INT N = 0;
		for (const FEntry& E : Entries)
			N += E.Text == Text && (!Actor || E.Actor == Actor);
		return N;
	}
	INT CountKind(INT Kind) const
	{
		INT N = 0;
		for (const FEntry& E : Entries)
			N += E.Kind == Kind;
		return N;
	}
	std::string All() const
	{
		std::string Out;
		for (const FEntry& E : Entries)
			Out += std::to_string(E.Kind) + ": " + E.Text + "\n";
		return Out;
	}

private:
	FFeedbackContext* Saved;
};
} // namespace ZrTest
