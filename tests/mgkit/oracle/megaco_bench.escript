#!/usr/bin/env escript
%%! -noshell +S 1 +sbwt none +sbwtdcpu none +sbwtdio none
%% Erlang/OTP megaco's H.248 codecs timed as a black box for
%% bench/bench_mgco_codec: its text decoder (the pretty one, which reads
%% both token forms), its compact text encoder (the form ours writes) and
%% its BER codec, each in its default configuration, over the messages of
%% the benchmark's corpus.
%%
%%   usable FILE...     for each text FILE: "text FILE" when megaco reads
%%                      it and writes it again, "ber FILE" when it also
%%                      writes it in BER and reads and writes that again
%%   rate WHAT FILE...  WHAT is text_decode, text_encode, ber_decode or
%%                      ber_encode, over the usable FILEs: "WHAT <messages
%%                      a second>"
%%
%% A rate is the best of a few trials, each some tenths of a second of the
%% runtime's processor time (all its threads, as statistics(runtime)
%% counts), after a few passes to warm up; each result is dropped at once, as
%% a stack that handles one message after the other would. The benchmark
%% times ours the same way. The flags above keep idle schedulers from
%% spinning, which would count as megaco's time; megaco itself is as
%% installed. Exit status 77 when megaco is not installed.
-mode(compile).

-define(TRIALS, 5).
-define(TRIAL_MS, 300).
-define(WARM_UP, 10).

main(Args) ->
    case code:which(megaco_ber_encoder) of
        non_existing -> halt(77);
        _ -> run(Args)
    end.

run(["usable" | Files]) ->
    lists:foreach(
        fun(F) ->
            case text(F) of
                {ok, _, Msg} ->
                    io:format("text ~s~n", [F]),
                    case ber(Msg) of
                        {ok, _, _} -> io:format("ber ~s~n", [F]);
                        error -> ok
                    end;
                error -> ok
            end
        end, Files);
run(["rate", What | Files]) ->
    {Count, Work} = work(What, Files),
    io:format("~s ~.1f~n", [What, best_rate(Count, Work)]);
run(_) ->
    io:format(standard_error, "usage: megaco_bench.escript usable FILE... | rate WHAT FILE...~n", []),
    halt(2).

%% A text message megaco reads and writes: its bytes and records.
text(F) ->
    {ok, Bin} = file:read_file(F),
    case catch megaco_pretty_text_encoder:decode_message([], dynamic, Bin) of
        {ok, Msg} ->
            case catch megaco_compact_text_encoder:encode_message([], Msg) of
                {ok, _} -> {ok, Bin, Msg};
                _ -> error
            end;
        _ -> error
    end.

%% Its BER, when megaco writes it, reads it back and writes that again:
%% the bytes and the records read from them.
ber(Msg) ->
    case catch megaco_ber_encoder:encode_message([], Msg) of
        {ok, Bin} ->
            case catch megaco_ber_encoder:decode_message([], dynamic, Bin) of
                {ok, Back} ->
                    case catch megaco_ber_encoder:encode_message([], Back) of
                        {ok, _} -> {ok, Bin, Back};
                        _ -> error
                    end;
                _ -> error
            end;
        _ -> error
    end.

work(What, Files) ->
    Texts = [{Bin, Msg} || F <- Files, {ok, Bin, Msg} <- [text(F)]],
    Bers = [{Bin, Msg} || {_, M} <- Texts, {ok, Bin, Msg} <- [ber(M)]],
    case What of
        "text_decode" ->
            {length(Texts), fun() -> [{ok, _} = megaco_pretty_text_encoder:decode_message([], dynamic, B) || {B, _} <- Texts], ok end};
        "text_encode" ->
            {length(Texts), fun() -> [{ok, _} = megaco_compact_text_encoder:encode_message([], M) || {_, M} <- Texts], ok end};
        "ber_decode" ->
            {length(Bers), fun() -> [{ok, _} = megaco_ber_encoder:decode_message([], dynamic, B) || {B, _} <- Bers], ok end};
        "ber_encode" ->
            {length(Bers), fun() -> [{ok, _} = megaco_ber_encoder:encode_message([], M) || {_, M} <- Bers], ok end}
    end.

%% Messages a second: passes of Work over Count messages, as many a trial
%% as fill ?TRIAL_MS (judged from ?WARM_UP passes), the best trial of
%% ?TRIALS.
best_rate(Count, Work) ->
    WarmUp = max(cpu_ms(Work, ?WARM_UP), 1),
    Passes = max(1, ?TRIAL_MS * ?WARM_UP div WarmUp),
    Best = lists:min([cpu_ms(Work, Passes) || _ <- lists:seq(1, ?TRIALS)]),
    Count * Passes * 1000 / max(Best, 1).

cpu_ms(Work, Passes) ->
    erlang:garbage_collect(),
    {Before, _} = erlang:statistics(runtime),
    repeat(Passes, Work),
    {After, _} = erlang:statistics(runtime),
    After - Before.

repeat(0, _) -> ok;
repeat(N, F) -> F(), repeat(N - 1, F).
