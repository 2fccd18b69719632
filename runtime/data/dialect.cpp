/*
 * Turns a record source of the form "select * from table [where ...]" into an engine query: SQL
 * that selects the rowid and every field, plus its parameters and, for each one, where its value
 * came from. Advance splits the text into tokens for a recursive-descent Parser, whose Condition,
 * AndGroup and Factor read OR over AND over single comparisons and write SQL as they go. Literal
 * numbers and LIKE patterns are bound as parameters too. The recorded sources let RebindQuery
 * refill the parameters from a statement's new values without parsing again.
 */
#include "runtime/data/dialect.h"

#include "runtime/data/text_compare.h"

namespace rt::data {
namespace {

// Bad stands for any single character the tokenizer does not know; no grammar rule accepts it, so
// it ends parsing with an error.
enum class Tok { End, Word, Number, Open, Close, Equals, AtLeast, AtMost, Star, Param, Bad };

struct Token {
    Tok kind = Tok::End;
    std::wstring_view text;
};

// Every code unit from 0x80 up counts as a word character, so non-ASCII letters can appear in
// table and field names.
bool IsWordChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c >= 0x80;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

class Parser {
public:
    Parser(const Statement& st, EngineQuery& out) : src_(st.Text()), values_(st.Values()), out_(out) {}

    // Succeeds only when the whole text is consumed and every bound value is used. For example,
    // "select * from t where a = ?" given two values fails with "more values than placeholders".
    bool Run(std::wstring& why) {
        Advance();
        if (!Keyword(L"select") || !Expect(Tok::Star) || !Keyword(L"from")) return Fail(why, L"expected \"select * from\"");
        if (tok_.kind != Tok::Word) return Fail(why, L"expected a table name");
        out_.table = std::wstring(tok_.text);
        Advance();
        out_.sql = L"SELECT rowid, * FROM " + QuoteIdentifier(out_.table);
        if (IsKeyword(L"where")) {
            Advance();
            out_.sql += L" WHERE ";
            if (!Condition()) return Fail(why, error_);
        }
        if (tok_.kind != Tok::End) return Fail(why, L"unexpected text after the statement");
        if (nextValue_ != values_.size()) return Fail(why, L"more values than placeholders");
        return true;
    }

private:
    // An empty reason falls back to a generic "syntax error".
    bool Fail(std::wstring& why, const std::wstring& reason) {
        why = reason.empty() ? L"syntax error" : reason;
        return false;
    }
    // Only the first reason is kept, so the innermost failure inside nested groups is the one
    // reported.
    bool Error(const wchar_t* reason) {
        if (error_.empty()) error_ = reason;
        return false;
    }

    // A lone ">" or "<" becomes Bad; only ">=" and "<=" are operators. A run of word characters is
    // a Number only when every character is a digit, so "12a" is a Word and "007" is a Number.
    void Advance() {
        while (pos_ < src_.size() && IsBlank(src_[pos_])) ++pos_;
        if (pos_ >= src_.size()) {
            tok_ = {Tok::End, {}};
            return;
        }
        const size_t start = pos_;
        const wchar_t c = src_[pos_];
        Tok kind = Tok::Bad;
        switch (c) {
        case L'(': kind = Tok::Open; break;
        case L')': kind = Tok::Close; break;
        case L'=': kind = Tok::Equals; break;
        case L'*': kind = Tok::Star; break;
        case L'?': kind = Tok::Param; break;
        default: break;
        }
        if (kind != Tok::Bad) {
            ++pos_;
        } else if ((c == L'>' || c == L'<') && pos_ + 1 < src_.size() && src_[pos_ + 1] == L'=') {
            kind = c == L'>' ? Tok::AtLeast : Tok::AtMost;
            pos_ += 2;
        } else if (IsWordChar(c)) {
            bool digits = true;
            while (pos_ < src_.size() && IsWordChar(src_[pos_])) {
                if (src_[pos_] < L'0' || src_[pos_] > L'9') digits = false;
                ++pos_;
            }
            kind = digits ? Tok::Number : Tok::Word;
        } else {
            ++pos_;
        }
        tok_ = {kind, std::wstring_view(src_).substr(start, pos_ - start)};
    }

    bool IsKeyword(std::wstring_view kw) const { return tok_.kind == Tok::Word && EqualNoCase(tok_.text, kw); }
    bool Keyword(std::wstring_view kw) {
        if (!IsKeyword(kw)) return false;
        Advance();
        return true;
    }
    bool Expect(Tok kind) {
        if (tok_.kind != kind) return false;
        Advance();
        return true;
    }

    // The value and its source are appended together, so they keep the same index. The placeholder
    // number is the new count: the third parameter becomes "?3", which matches index 2 in params.
    std::wstring Param(Value v, ParamSource source) {
        out_.params.push_back(std::move(v));
        out_.sources.push_back(std::move(source));
        return L"?" + std::to_wstring(out_.params.size());
    }

    // AND binds tighter than OR here, as it does in the engine, so the clauses are copied in order
    // without adding parentheses.
    bool Condition() {
        if (!AndGroup()) return false;
        while (IsKeyword(L"or")) {
            Advance();
            out_.sql += L" OR ";
            if (!AndGroup()) return false;
        }
        return true;
    }

    bool AndGroup() {
        if (!Factor()) return false;
        while (IsKeyword(L"and")) {
            Advance();
            out_.sql += L" AND ";
            if (!Factor()) return false;
        }
        return true;
    }

    bool Factor() {
        if (tok_.kind == Tok::Open) {
            Advance();
            out_.sql += L'(';
            if (!Condition()) return false;
            if (!Expect(Tok::Close)) return Error(L"missing \")\"");
            out_.sql += L')';
            return true;
        }
        // The words and, or and like cannot stand as field names.
        if (tok_.kind != Tok::Word || IsKeyword(L"and") || IsKeyword(L"or") || IsKeyword(L"like"))
            return Error(L"expected a field name");
        const std::wstring field = QuoteIdentifier(tok_.text);
        Advance();
        if (tok_.kind == Tok::Equals) {
            Advance();
            Value v;
            if (!Operand(v)) return false;
            // The collation also for a number: on a text field it is compared
            // as text, and the field's index serves it.
            ParamSource source = source_;
            // A literal keeps its value in its source so RebindQuery can restore it. A
            // placeholder's source records only the index of its value.
            if (source.from == ParamSource::From::Literal) source.literal = v;
            out_.sql += L"(" + field + L" = " + Param(std::move(v), std::move(source)) + L" COLLATE NOCASE)";
            return true;
        }
        if (tok_.kind == Tok::AtLeast || tok_.kind == Tok::AtMost) {
            const wchar_t* op = tok_.kind == Tok::AtLeast ? L" >= " : L" <= ";
            Advance();
            Value v;
            if (!Operand(v)) return false;
            ParamSource source = source_;
            if (source.from == ParamSource::From::Literal) source.literal = v;
            out_.sql += L"(" + field + op + Param(std::move(v), std::move(source)) + L" COLLATE NOCASE)";
            return true;
        }
        if (IsKeyword(L"like")) {
            Advance();
            // Only a placeholder is accepted as a pattern, because the pattern is rebuilt from the
            // value on each rebind.
            if (tok_.kind != Tok::Param) return Error(L"a like pattern must be a bound value");
            Value v;
            if (!Operand(v)) return false;
            std::wstring pattern;
            // When the value has no text form, the comparison stays in the SQL with an unmatchable
            // parameter, and the query is marked not reusable, since a later value with text would
            // need a LIKE clause instead.
            if (!v.ToText(pattern)) {
                out_.reusable = false;
                out_.sql += L"(" + field + L" = " + Param(Value(), source_) + L")";  // never true
                return true;
            }
            Like(field, pattern, source_.index);
            return true;
        }
        return Error(L"expected \"=\", \">=\", \"<=\" or \"like\"");
    }

    bool Operand(Value& v) {
        if (tok_.kind == Tok::Param) {
            if (nextValue_ >= values_.size()) return Error(L"a placeholder without a value");
            source_ = {ParamSource::From::Value, nextValue_, Value()};
            v = values_[nextValue_++];
            Advance();
            return true;
        }
        // The 18-character limit keeps std::stoll within range, because the token holds digits
        // only; a longer number is rejected.
        if (tok_.kind == Tok::Number && tok_.text.size() <= 18) {
            v = Value(std::stoll(std::wstring(tok_.text)));
            source_ = {ParamSource::From::Literal, 0, Value()};
            Advance();
            return true;
        }
        return Error(L"values must be placeholders or whole numbers");
    }

    // SQLite's own LIKE: it compares as text (also on a number field), folds
    // ASCII letters only, like NOCASE, and turns a pattern that does not
    // begin with a wildcard into a range on the field's NOCASE index.
    void Like(const std::wstring& field, const std::wstring& pattern, size_t value) {
        out_.sql += L"(" + field + L" LIKE " + Param(LikePattern(pattern), {ParamSource::From::Like, value, Value()}) +
                    L" ESCAPE '" + kLikeEscape + L"')";
    }

    std::wstring_view src_;
    const std::vector<Value>& values_;
    EngineQuery& out_;
    size_t pos_ = 0;
    size_t nextValue_ = 0;
    ParamSource source_;  // of the last operand
    Token tok_;
    std::wstring error_;
};

}  // namespace

// "*" becomes "%", and a literal "%", "_" or escape character in the pattern gets the escape
// character in front, so the engine matches it as itself.
std::wstring LikePattern(std::wstring_view pattern) {
    std::wstring out;
    out.reserve(pattern.size() + 8);
    for (const wchar_t c : pattern) {
        if (c == L'*') {
            out += L'%';
            continue;
        }
        if (c == L'%' || c == L'_' || c == kLikeEscape) out += kLikeEscape;
        out += c;
    }
    return out;
}

// Double quotes inside the name are doubled: a name like my"t becomes "my""t".
std::wstring QuoteIdentifier(std::wstring_view name) {
    std::wstring q = L"\"";
    for (const wchar_t c : name) {
        if (c == L'"') q += L'"';
        q += c;
    }
    q += L'"';
    return q;
}

// Refills params from each recorded source. It returns false when the query is marked not
// reusable, when the count of values differs from the one translated, or when a like value has no
// text form; parameters filled before that point stay overwritten.
bool RebindQuery(const Statement& statement, EngineQuery& query) {
    const auto& values = statement.Values();
    if (!query.reusable || values.size() != query.valueCount) return false;
    for (size_t i = 0; i < query.sources.size(); ++i) {
        const ParamSource& source = query.sources[i];
        switch (source.from) {
        // The index is within range because the count of values was checked against valueCount
        // above.
        case ParamSource::From::Value: query.params[i] = values[source.index]; break;
        case ParamSource::From::Literal: query.params[i] = source.literal; break;
        case ParamSource::From::Like: {
            std::wstring pattern;
            if (!values[source.index].ToText(pattern)) return false;
            query.params[i] = LikePattern(pattern);
            break;
        }
        }
    }
    return true;
}

// The output is reset first so nothing from an earlier translation survives. valueCount is set
// even when parsing fails, and why is optional.
bool TranslateSelect(const Statement& statement, EngineQuery& out, std::wstring* why) {
    out = EngineQuery{};
    std::wstring reason;
    Parser parser(statement, out);
    const bool ok = parser.Run(reason);
    out.valueCount = statement.Values().size();
    if (!ok && why) *why = reason;
    return ok;
}

}  // namespace rt::data
