#!/usr/bin/env escript
%%! -noshell
%% Erlang/OTP megaco's binary (BER) codec as a black-box oracle for the
%% kit's binary codec, a whole corpus per run. Every line of output is
%% "<verdict> <file> [detail]".
%%
%%   encode OUTDIR FILE...  text message -> megaco records -> BER in
%%                          OUTDIR/<file>.ber ("ok" or "fail")
%%   compare DIR FILE...    for each text FILE, DIR/<file>.ours holds our
%%                          BER: "same" when megaco reads it as the message
%%                          it reads from the text, "same-bytes" when it
%%                          does not but the bytes are megaco's own (its
%%                          BER reader loses what the text carried),
%%                          "megaco-cannot" for what its BER codec does not
%%                          do (IPv6 addresses), else "diff" with both
%%                          readings
%%   check                  "megaco ok" when megaco is installed
-mode(compile).

main(["check"]) ->
    case code:ensure_loaded(megaco_ber_encoder) of
        {module, _} -> io:format("megaco ok~n");
        _ -> io:format("megaco missing~n")
    end;

main(["encode", Dir | Files]) ->
    each(Files, fun(F) ->
        case text_to_ber(F) of
            {ok, Bin} ->
                ok = file:write_file(filename:join(Dir, base(F) ++ ".ber"), Bin),
                say(ok, F, "");
            {error, Why} -> say(fail, F, Why)
        end end);
main(["compare", Dir | Files]) ->
    each(Files, fun(F) ->
        {ok, Text} = file:read_file(F),
        {ok, FromText} = megaco_pretty_text_encoder:decode_message([], dynamic, Text),
        {ok, Ours} = file:read_file(filename:join(Dir, base(F) ++ ".ours")),
        case catch megaco_ber_encoder:decode_message([], dynamic, Ours) of
            {ok, FromOurs} ->
                case norm(FromOurs) =:= norm(FromText) of
                    true -> say(same, F, "");
                    false ->
                        case megaco_ber_encoder:encode_message([], FromText) of
                            {ok, Ours} -> say('same-bytes', F, io_lib:format("text ~0p ours ~0p", [FromText, FromOurs]));
                            _ -> say(diff, F, io_lib:format("text ~0p ours ~0p", [FromText, FromOurs]))
                        end
                end;
            {'EXIT', {{error, ipv6_not_supported}, _}} -> say('megaco-cannot', F, "IPv6 addresses");
            Other -> say(diff, F, io_lib:format("megaco cannot read ours: ~0P", [Other, 30]))
        end end);
main(_) ->
    io:format(standard_error, "usage: megaco_ber.escript encode|compare|check ...~n", []),
    halt(2).

text_to_ber(F) ->
    {ok, Text} = file:read_file(F),
    case megaco_pretty_text_encoder:decode_message([], dynamic, Text) of
        {ok, Msg} ->
            case catch megaco_ber_encoder:encode_message([], Msg) of
                {ok, Bin} -> {ok, Bin};
                Other -> {error, io_lib:format("ber encode: ~0P", [Other, 20])}
            end;
        Other -> {error, io_lib:format("text decode: ~0P", [Other, 20])}
    end.

%% What the binary form orders by itself: audit tokens go in bit order.
%% megaco's readers give the audit descriptor with or without its version 2
%% field; without a value there it is the same descriptor.
norm({'AuditDescriptor', Tokens, asn1_NOVALUE}) -> norm({'AuditDescriptor', Tokens});
norm({'AuditDescriptor', Tokens, Props}) -> {'AuditDescriptor', sort(Tokens), norm(Props)};
norm({'AuditDescriptor', Tokens}) -> {'AuditDescriptor', sort(Tokens)};
%% Its text reader keeps an MTP address as its hex digits, its BER reader as
%% the octets; and it writes profile names in lower case from text only
%% (names compare without case).
norm({mtpAddress, Hex = [_, _ | _]}) when length(Hex) rem 2 =:= 0 ->
    case catch binary:bin_to_list(binary:decode_hex(list_to_binary(Hex))) of
        Octets when is_list(Octets) -> {mtpAddress, Octets};
        _ -> {mtpAddress, Hex}
    end;
norm({'ServiceChangeProfile', Name, Version}) -> {'ServiceChangeProfile', string:lowercase(Name), Version};
%% Its version 1 BER has no Events descriptor without a request id, so that
%% an empty one carries one that says nothing.
norm({'EventsDescriptor', _, []}) -> {'EventsDescriptor', asn1_NOVALUE, []};
norm({'SecondEventsDescriptor', _, []}) -> {'SecondEventsDescriptor', asn1_NOVALUE, []};
%% Its text reader drops an embedded empty Signals descriptor before events
%% (EM{SG,E=..}), its BER reader keeps it.
norm({'RequestedActions', KeepActive, DigitMap, Second, []}) ->
    norm({'RequestedActions', KeepActive, DigitMap, Second, asn1_NOVALUE});
norm(T) when is_tuple(T) -> list_to_tuple(norm(tuple_to_list(T)));
norm(L) when is_list(L) -> [norm(X) || X <- L];
norm(X) -> X.

sort(L) when is_list(L) -> lists:sort(L);
sort(X) -> X.

each(Files, Fun) -> lists:foreach(Fun, Files).
base(F) -> filename:rootname(filename:basename(F)).
say(Verdict, F, Detail) -> io:format("~s ~s ~s~n", [Verdict, base(F), lists:flatten(Detail)]).
