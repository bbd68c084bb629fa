#!/usr/bin/env escript
%% -*- erlang -*-
%%! -noshell
%%
%% Compiled, not interpreted, so that the timing loops cost what they would
%% in any Erlang program.
%%
%% Debian's Erlang/OTP megaco as an independent H.248 text codec for our
%% tests, driven through its documented encoder modules only.
%%
%%   canon FILE...             one line a file: "ok <canonical term>" or
%%                             "error <reason>", from megaco's decoder
%%   write DIR FILE...         megaco's own encodings, in its pretty and its
%%                             compact form, of each FILE it decodes and of
%%                             the messages built below, as DIR/<name>.pretty
%%                             and DIR/<name>.compact; prints their names
%%   bench decode|encode ROUNDS FILE...
%%                             megaco's rate in messages a second, timed
%%                             inside the runtime (the best of a few trials of
%%                             ROUNDS passes), over the files it both reads
%%                             and writes (named first, "file <name>")
%%
%% Exit status 77 when megaco is not installed.

-mode(compile).

-define(TRIALS, 5).

-include_lib("megaco/include/megaco.hrl").
-include_lib("megaco/include/megaco_message_v1.hrl").

main(Args) ->
    case code:which(megaco_pretty_text_encoder) of
        non_existing ->
            io:format("megaco is not installed~n"),
            halt(77);
        _ ->
            run(Args)
    end.

run(["canon" | Files]) ->
    lists:foreach(fun(F) -> io:format("~s~n", [canon(read(F))]) end, Files);
run(["write", Dir | Files]) ->
    Decoded = [{filename:basename(F), decode(read(F))} || F <- Files],
    Ours = [{N, M} || {N, {ok, M}} <- Decoded],
    lists:foreach(fun({Name, Msg}) -> write(Dir, Name, Msg) end, Ours ++ built());
run(["bench", What, Rounds | Files]) ->
    N = list_to_integer(Rounds),
    % The messages megaco both reads and writes; their names first.
    Usable = [{F, B, M} || F <- Files, B <- [read(F)], {ok, M} <- [decode(B)], encodes(M)],
    lists:foreach(fun({F, _, _}) -> io:format("file ~s~n", [F]) end, Usable),
    % Each result is dropped at once, as a stack that handles one message
    % after the other would.
    Work = case What of
               "decode" -> fun() -> lists:foreach(fun({_, B, _}) -> {ok, _} = decode(B) end, Usable) end;
               "encode" -> fun() -> lists:foreach(fun({_, _, M}) -> {ok, _} = megaco_compact_text_encoder:encode_message([], M) end, Usable) end
           end,
    % The best of a few trials, as the other side of the comparison is timed.
    Best = lists:min([element(1, timer:tc(fun() -> repeat(N, Work) end)) || _ <- lists:seq(1, ?TRIALS)]),
    io:format("~s ~p~n", [What, N * length(Usable) * 1000000 / Best]);
run(_) ->
    io:format("usage: megaco_text.escript canon FILE... | write DIR FILE... | bench decode|encode ROUNDS FILE...~n"),
    halt(2).

read(File) ->
    case file:read_file(File) of
        {ok, Bin} -> Bin;
        {error, _} -> <<>>
    end.

decode(Bin) ->
    case catch megaco_pretty_text_encoder:decode_message([], dynamic, Bin) of
        {ok, Msg} -> {ok, Msg};
        {error, Reason} -> {error, Reason};
        Other -> {error, Other}
    end.

encodes(Msg) -> element(1, catch megaco_compact_text_encoder:encode_message([], Msg)) =:= ok.

repeat(0, _) -> ok;
repeat(N, F) -> F(), repeat(N - 1, F).

%% The decoded term on one line. A digit map body is compared without its
%% white space, line ends and comments, which megaco keeps as written.
canon(Bin) ->
    case decode(Bin) of
        {ok, Msg} -> "ok " ++ lists:flatten(io_lib:format("~w", [normalize(Msg)]));
        {error, Reason} -> "error " ++ lists:flatten(io_lib:format("~0P", [Reason, 8]))
    end.

normalize(T) when is_tuple(T), element(1, T) =:= 'DigitMapValue' ->
    setelement(5, T, strip(element(5, T)));
normalize(T) when is_tuple(T) -> list_to_tuple([normalize(E) || E <- tuple_to_list(T)]);
normalize(L) when is_list(L) -> [normalize(E) || E <- L];
normalize(X) -> X.

strip([$; | Rest]) -> strip(lists:dropwhile(fun(C) -> C =/= $\n andalso C =/= $\r end, Rest));
strip([C | Rest]) when C =:= $\s; C =:= $\t; C =:= $\r; C =:= $\n -> strip(Rest);
strip([C | Rest]) -> [C | strip(Rest)];
strip([]) -> [].

write(Dir, Name, Msg) ->
    lists:foreach(
        fun({Module, Suffix}) ->
            case catch Module:encode_message([], Msg) of
                {ok, Bin} ->
                    File = filename:join(Dir, Name ++ "." ++ Suffix),
                    ok = file:write_file(File, Bin),
                    io:format("~s~n", [File]);
                Error ->
                    io:format(standard_error, "megaco cannot encode ~s: ~0P~n", [Name, Error, 8])
            end
        end,
        [{megaco_pretty_text_encoder, "pretty"}, {megaco_compact_text_encoder, "compact"}]).

%% ---- messages built as megaco's records, as a controller sends them ----

mid() -> {ip4Address, #'IP4Address'{address = [192, 0, 2, 10], portNumber = 2944}}.

message(Body) ->
    #'MegacoMessage'{mess = #'Message'{version = 1, mId = mid(), messageBody = Body}}.

request(Id, Actions) ->
    message({transactions, [{transactionRequest, #'TransactionRequest'{transactionId = Id, actions = Actions}}]}).

action(Cid, Commands) ->
    #'ActionRequest'{contextId = Cid, commandRequests = [#'CommandRequest'{command = C} || C <- Commands]}.

tid(Name) -> #megaco_term_id{id = string:split(Name, "/", all)}.

prop(Name, Values) -> #'PropertyParm'{name = Name, value = Values}.

sdp(Lines) -> #'LocalRemoteDescriptor'{propGrps = [[prop(N, [V]) || {N, V} <- Lines]]}.

built() ->
    [{"built_add_choose",
      request(101, [action(?megaco_choose_context_id,
          [{addReq, #'AmmRequest'{terminationID = [#megaco_term_id{contains_wildcards = true, id = [[?megaco_choose]]}],
              descriptors = [{mediaDescriptor, #'MediaDescriptor'{streams = {oneStream,
                  #'StreamParms'{
                      localControlDescriptor = #'LocalControlDescriptor'{streamMode = recvOnly,
                          reserveValue = true, propertyParms = [prop("nt/jit", ["40"])]},
                      localDescriptor = sdp([{"v", "0"}, {"c", "IN IP4 $"}, {"m", "audio $ RTP/AVP 0"}]),
                      remoteDescriptor = sdp([{"v", "0"}, {"c", "IN IP4 192.0.2.99"},
                                              {"m", "audio 4444 RTP/AVP 0"}])}}}}]}},
           {addReq, #'AmmRequest'{terminationID = [tid("trunk1")],
              descriptors = [{eventsDescriptor, #'EventsDescriptor'{requestID = 7,
                  eventList = [#'RequestedEvent'{pkgdName = "al/of", evParList = []},
                               #'RequestedEvent'{pkgdName = "dd/ce",
                                   eventAction = #'RequestedActions'{keepActive = true},
                                   evParList = []}]}},
                  {signalsDescriptor, [{signal, #'Signal'{signalName = "cg/dt", sigType = timeOut,
                      duration = 300, notifyCompletion = [onTimeOut], sigParList = []}}]}]}}])])},
     {"built_modify_digitmap",
      request(102, [action(5, [{modReq, #'AmmRequest'{terminationID = [tid("line7")],
          descriptors = [{digitMapDescriptor, #'DigitMapDescriptor'{digitMapName = "dialplan1",
              digitMapValue = #'DigitMapValue'{startTimer = 9, shortTimer = 3,
                  digitMapBody = "(0|00|[1-7]xxx|8xxxxxxx|Exx|91xxxxxxxxxx|9011x.)"}}},
                        {eventBufferDescriptor, [#'EventSpec'{eventName = "dd/ce",
                            eventParList = [#'EventParameter'{eventParameterName = "ds", value = ["12"]}]}]},
                        {mediaDescriptor, #'MediaDescriptor'{termStateDescr =
                            #'TerminationStateDescriptor'{propertyParms = [],
                                eventBufferControl = lockStep, serviceState = outOfSvc}}}]}}])])},
     {"built_subtract_audit",
      request(103, [action(5, [{subtractReq, #'SubtractRequest'{terminationID = [tid("rtp/12")],
          auditDescriptor = #'AuditDescriptor'{auditToken = [statsToken, mediaToken]}}}]),
                    action(?megaco_null_context_id, [{auditValueRequest, #'AuditRequest'{
                        terminationID = tid("root"),
                        auditDescriptor = #'AuditDescriptor'{auditToken = [packagesToken]}}}])])},
     {"built_service_change_reply",
      message({transactions, [{transactionReply, #'TransactionReply'{transactionId = 1,
          immAckRequired = 'NULL',
          transactionResult = {actionReplies, [#'ActionReply'{contextId = ?megaco_null_context_id,
              commandReply = [{serviceChangeReply, #'ServiceChangeReply'{terminationID = [tid("root")],
                  serviceChangeResult = {serviceChangeResParms, #'ServiceChangeResParm'{
                      serviceChangeMgcId = {domainName, #'DomainName'{name = "mgc.example.net", portNumber = 2944}},
                      serviceChangeVersion = 1}}}}]}]}}}]})},
     {"built_notify_reply_pending_ack",
      message({transactions, [
          {transactionPending, #'TransactionPending'{transactionId = 201}},
          {transactionResponseAck, [#'TransactionAck'{firstAck = 9}, #'TransactionAck'{firstAck = 11, lastAck = 14}]},
          {transactionReply, #'TransactionReply'{transactionId = 202,
              transactionResult = {actionReplies, [#'ActionReply'{contextId = 77,
                  commandReply = [{notifyReply, #'NotifyReply'{terminationID = [tid("line7")],
                      errorDescriptor = #'ErrorDescriptor'{errorCode = 500, errorText = "busy"}}}]}]}}}]})}].
