#!/usr/bin/env escript
%%! -noshell
%% A media-gateway controller on Erlang/OTP's megaco, run as a black box
%% through its user API, for the gateway's end-to-end tests. Every line it
%% prints for the test starts with "controller".
%%
%%   mgc_controller.escript MODE TRANSPORT [ENCODING] [--seconds N]
%%
%% It listens on a free loopback port and prints "controller port P"; the
%% test then starts the gateway toward that port. TRANSPORT is udp or tcp,
%% ENCODING text (megaco's pretty text codec, the default) or binary (its
%% BER codec): what it sends and reads, through megaco and on its own
%% sockets alike. It waits for the gateway to register and to leave
%% service as long as the gateway runs: without end (the gateway stops on
%% Ctrl-C), or N seconds and a little more when the gateway is started with
%% --seconds N. It reads any valid reply; one it cannot use, and a request
%% whose reply megaco has not read within 10 s (megaco refused it, or it
%% never came), end it with one line "controller: failed: ..." that says
%% what it waited for, and status 1. Modes:
%%   main     registers the gateway, then drives AuditValue, Add, Modify,
%%            Subtract, and waits for it to leave service
%%   commands registers, then sends each command the records carry in a
%%            transaction of its own (Add, Move, Modify, AuditCapabilities,
%%            AuditValue, Notify, ServiceChange, Subtract), checks that
%%            megaco writes each reply back, then Move and Modify in one
%%            transaction, what the gateway cannot carry out (Add of ROOT
%%            and of *, Modify in context $) and two Adds in one new context
%%   ports    registers, then Adds until one is refused, and says the ports
%%            the terminations took, and that one given back is taken again
%%   register registers the gateway and waits for it to leave service
%%   comeback reads the first registration and its resends without
%%            answering, until the gateway sends its next registration
%%            (over TCP: until the gateway closes the connection they came
%%            on), then serves on the same port as in main
%%   ack      answers the registration asking for an ack, and reports it
%%   slow     registers, then sends Add with a short request timer
%%   repeat   registers, then sends one request twice from a socket of its own
%%   junk     registers, then sends junk from sockets of its own, then AuditValue
%%   garbage  (tcp) registers, then opens a connection of its own that
%%            sends a message without TPKT, then AuditValue on its first
%%            connection
%%   lossy    registers, then drives Add, Modify and Subtract from several
%%            processes at once, with short request timers for a lossy
%%            path, and says how many transactions were answered and
%%            whether the terminations the gateway chose leave no gap
%%   silent   a bare socket that reads and never answers
%% Exits 77 when megaco is not there.
-mode(compile).
-include_lib("megaco/include/megaco.hrl").
-include_lib("megaco/include/megaco_message_v1.hrl").
-export([handle_connect/3, handle_disconnect/4, handle_syntax_error/4, handle_message_error/4,
         handle_trans_request/4, handle_trans_long_request/4, handle_trans_reply/5, handle_trans_ack/5,
         handle_unexpected_trans/4, handle_trans_request_abort/5]).

-define(MID, {deviceName, "mgc"}).
-define(WAIT_MS, 10000).
%% The most a request waits for a reply megaco reads.
-define(CALL_MS, 10000).
%% Beyond the gateway's own time: its start and its leaving service.
-define(MARGIN_MS, 10000).
%% The lossy mode: processes, rounds of Add, Modify, Subtract each.
-define(LOSSY_WORKERS, 8).
-define(LOSSY_ROUNDS, 10).

main(Args) ->
    case options(Args) of
        {ok, Mode, Transport, Encoding, Seconds} ->
            case application:load(megaco) of
                ok -> ok;
                {error, {already_loaded, megaco}} -> ok;
                _ -> say("controller: megaco missing"), halt(77)
            end,
            persistent_term:put(codec, codec(Encoding)),
            persistent_term:put(gateway_ms, case Seconds of
                                                infinity -> infinity;
                                                _ -> Seconds * 1000 + ?MARGIN_MS
                                            end),
            try run(Mode, Transport) of
                _ -> halt(0)
            catch
                Class:Reason -> fail(io_lib:format("~p ~W", [Class, Reason, 12]))
            end;
        {error, Why} ->
            say("controller: ~s", [Why]),
            say("usage: mgc_controller.escript MODE udp|tcp [text|binary] [--seconds N]"),
            halt(2)
    end.

options([Mode, Transport | Rest]) when Transport =:= "udp"; Transport =:= "tcp" ->
    options(Rest, list_to_atom(Mode), list_to_atom(Transport), text, infinity);
options(_) ->
    {error, "a mode and udp or tcp are needed"}.

options([], Mode, Transport, Encoding, Seconds) ->
    {ok, Mode, Transport, Encoding, Seconds};
options([E | Rest], Mode, Transport, _, Seconds) when E =:= "text"; E =:= "binary" ->
    options(Rest, Mode, Transport, list_to_atom(E), Seconds);
options(["--seconds", N | Rest], Mode, Transport, Encoding, _) ->
    case string:to_integer(N) of
        {S, ""} when S > 0 -> options(Rest, Mode, Transport, Encoding, S);
        _ -> {error, "--seconds '" ++ N ++ "': not a number of seconds"}
    end;
options([Other | _], _, _, _, _) ->
    {error, "'" ++ Other ++ "': not text, binary or --seconds N"}.

%% How long it waits on the gateway: as long as the gateway runs.
gateway_ms() -> persistent_term:get(gateway_ms).

codec(text) -> megaco_pretty_text_encoder;
codec(binary) -> megaco_ber_encoder.

%% megaco's codec of the encoding asked for.
codec() -> persistent_term:get(codec).

encode(Msg) ->
    {ok, Bin} = (codec()):encode_message([], Msg),
    Bin.

decode(Bin) -> (codec()):decode_message([], dynamic, Bin).

say(Text) -> io:format("~s~n", [Text]).
say(Format, Args) -> io:format(Format ++ "~n", Args).

%% ---- the modes ----

run(silent, udp) ->
    {ok, S} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}]),
    {ok, Port} = inet:port(S),
    say("controller port ~p", [Port]),
    silent(S);
run(comeback, udp) ->
    %% Away while the first registration and its resends come, then back.
    {ok, S} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}]),
    {ok, Port} = inet:port(S),
    say("controller port ~p", [Port]),
    say("controller: ignored ~p copies of the registration", [ignore(S, 0)]),
    ok = gen_udp:close(S),
    start_megaco(udp),
    RH = megaco:user_info(?MID, receive_handle),
    {ok, TP} = megaco_udp:start_transport(),
    {ok, _, _} = megaco_udp:open(TP, [{port, Port}, {receive_handle, RH}]),
    serve(main, udp);
run(comeback, tcp) ->
    %% Its connection kept open and never answered, until the gateway gives
    %% it up; then back on the same port.
    {ok, L} = gen_tcp:listen(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}, {reuseaddr, true},
                                 {packet, tpkt}]),
    {ok, Port} = inet:port(L),
    say("controller port ~p", [Port]),
    {ok, S} = gen_tcp:accept(L, ?WAIT_MS),
    N = unanswered(S, 0),
    ok = gen_tcp:close(L),
    say("controller: ignored ~p copies of the registration, then the gateway closed the connection", [N]),
    start_megaco(tcp),
    RH = megaco:user_info(?MID, receive_handle),
    {ok, TP} = megaco_tcp:start_transport(),
    ok = megaco_tcp:listen(TP, [{port, Port}, {receive_handle, RH}]),
    serve(main, tcp);
run(Mode, Transport) ->
    start_megaco(Mode, Transport),
    RH = megaco:user_info(?MID, receive_handle),
    Port = listen(Transport, RH),
    say("controller port ~p", [Port]),
    serve(Mode, Transport).

serve(Mode, Transport) ->
    CH = receive {registered, C} -> C after gateway_ms() -> fail("no registration") end,
    drive(Mode, Transport, CH),
    say("controller: done"),
    receive {left, _} -> ok after gateway_ms() -> fail("the gateway did not leave service") end.

%% Fun's result; when it takes over Ms, the run ends with one line that
%% says what it waited for, and status 1.
within(What, Ms, Fun) ->
    Watchdog = spawn(fun() ->
                             receive done -> ok
                             after Ms -> fail(io_lib:format("waited ~p s for ~s", [Ms div 1000, What]))
                             end
                     end),
    try Fun() after Watchdog ! done end.

start_megaco(Transport) -> start_megaco(main, Transport).
start_megaco(Mode, Transport) ->
    ok = megaco:start(),
    ok = megaco:start_user(?MID, [{user_mod, ?MODULE}, {user_args, [{self(), Mode}]},
                                  {send_mod, send_mod(Transport)},
                                  {encoding_mod, codec()}, {encoding_config, []}]).

%% Reads the first registration and its copies until the gateway sends
%% something else: its next registration, once the first timed out (that
%% datagram is dropped too; its own resend finds megaco). How many came.
ignore(S, N) -> ignore(S, N, none).
ignore(S, N, First) ->
    case gen_udp:recv(S, 0, gateway_ms()) of
        {ok, {_, _, Data}} when First =:= none; Data =:= First -> ignore(S, N + 1, Data);
        {ok, _} -> N;
        {error, timeout} -> N
    end.

%% Reads frames on a connection until the gateway closes it; how many came.
unanswered(S, N) ->
    case gen_tcp:recv(S, 0, gateway_ms()) of
        {ok, _} -> unanswered(S, N + 1);
        {error, closed} -> N;
        {error, Why} -> fail(io_lib:format("the connection kept open: ~p after ~p frames", [Why, N]))
    end.

send_mod(udp) -> megaco_udp;
send_mod(tcp) -> megaco_tcp.

%% A free port: the system's choice for 0 (UDP), or a port just free (TCP).
listen(udp, RH) ->
    {ok, TP} = megaco_udp:start_transport(),
    {ok, SH, _} = megaco_udp:open(TP, [{port, 0}, {receive_handle, RH}]),
    {ok, Port} = inet:port(megaco_udp:socket(SH)),
    Port;
listen(tcp, RH) ->
    {ok, Probe} = gen_tcp:listen(0, [{ip, {127, 0, 0, 1}}, {reuseaddr, true}]),
    {ok, Port} = inet:port(Probe),
    gen_tcp:close(Probe),
    {ok, TP} = megaco_tcp:start_transport(),
    ok = megaco_tcp:listen(TP, [{port, Port}, {receive_handle, RH}]),
    Port.

drive(main, _, CH) ->
    audit_root(CH, "AuditValue answered"),
    {Ctx, Term} = add(CH, []),
    modify(CH, Ctx, Term),
    subtract(CH, Ctx, Term);
drive(register, _, _) ->
    ok;
drive(commands, _, CH) ->
    {Ctx, Term} = add(CH, []),
    Root = ?megaco_root_termination_id,
    Each = [{"Move", Ctx, moveReply, {moveReq, amm(Term, recvOnly)}},
            {"Modify", Ctx, modReply, {modReq, amm(Term, sendRecv)}},
            {"AuditCapabilities", ?megaco_null_context_id, auditCapReply, {auditCapRequest, audit(Root)}},
            {"AuditValue", ?megaco_null_context_id, auditValueReply, {auditValueRequest, audit(Root)}},
            {"Notify", Ctx, notifyReply, {notifyReq, notify(Term)}},
            {"ServiceChange", Ctx, serviceChangeReply, {serviceChangeReq, service_change(Term)}},
            {"Subtract", Ctx, subtractReply, {subtractReq, #'SubtractRequest'{terminationID = [Term]}}}],
    lists:foreach(fun({What, C, ReplyTag, Cmd}) ->
                          Replies = command_replies(CH, What, C, [Cmd]),
                          say("controller: ~s answered: ~s", [What, summary(What, ReplyTag, Replies)])
                  end, Each),
    %% H.248.1 section 8: the Move fails, so the Modify after it is not done.
    [Move | Rest] = command_replies(CH, "Move then Modify", Ctx,
                                    [{moveReq, amm(Term, recvOnly)}, {modReq, amm(Term, sendRecv)}]),
    say("controller: Move then Modify answered: ~s, then ~p more", [summary("Move", moveReply, [Move]), length(Rest)]),
    %% A termination the controller names takes media on a port of its own too.
    {_, Named} = add_reply(CH, Term, []),
    {_, Chosen} = add_reply(CH, chosen_termination(), []),
    say("controller: a named and a chosen termination take two ports: ~p", [local(Named) =/= local(Chosen)]),
    %% What it cannot carry out is answered with an error at once.
    All = #megaco_term_id{contains_wildcards = true, id = [[?megaco_all]]},
    Refused = [{"Add = ROOT", addReply, {addReq, amm(Root, sendRecv)}},
               {"Add = *", addReply, {addReq, amm(All, sendRecv)}},
               {"Modify in context $", modReply, {modReq, amm(Term, sendRecv)}}],
    lists:foreach(fun({What, ReplyTag, Cmd}) ->
                          Replies = command_replies(CH, What, ?megaco_choose_context_id, [Cmd]),
                          say("controller: ~s answered: ~s", [What, summary(What, ReplyTag, Replies)])
                  end, Refused),
    %% Two Adds in one new context: one context, named in both.
    Two = [#'CommandRequest'{command = {addReq, amm(chosen_termination(), sendRecv)}} || _ <- [1, 2]],
    case call(CH, "two Adds", [#'ActionRequest'{contextId = ?megaco_choose_context_id, commandRequests = Two}], []) of
        #'ActionReply'{contextId = C2, commandReply = [{addReply, #'AmmsReply'{terminationID = [T1]}},
                                                         {addReply, #'AmmsReply'{terminationID = [T2]}}]} ->
            say("controller: two Adds in one context answered: context ~p, terminations ~s and ~s",
                [C2, term_text(T1), term_text(T2)]);
        Other -> fail(io_lib:format("two Adds: a reply it cannot use: ~W", [Other, 10]))
    end;
drive(ports, _, CH) ->
    {Added, Refused} = fill(CH, []),
    {_, _, First} = hd(Added),
    {_, _, Last} = lists:last(Added),
    say("controller: ports: ~p Adds took ~s to ~s, the next got ~s", [length(Added), First, Last, Refused]),
    {Ctx, Term, Freed} = lists:nth(length(Added) div 2, Added),
    subtract(CH, Ctx, Term),
    {_, Again} = add_reply(CH, chosen_termination(), []),
    say("controller: ports: ~s given back, the next Add took ~s", [Freed, local(Again)]);
drive(ack, _, _) ->
    receive {acked, Status} -> say("controller: ack for the registration: ~p", [Status])
    after ?WAIT_MS -> fail("no ack for the registration")
    end;
drive(slow, _, CH) ->
    %% Without a Pending this gives up after 700 ms, and it sends no repeat
    %% that a Pending could answer.
    Started = erlang:monotonic_time(millisecond),
    add(CH, [{request_timer, #megaco_incr_timer{wait_for = 700, factor = 1, incr = 0, max_retries = 0}},
             {long_request_timer, 10000}]),
    say("controller: Add answered after ~p ms", [erlang:monotonic_time(millisecond) - Started]);
drive(lossy, _, CH) ->
    %% Resent every 150 ms, up to 20 times: a datagram lost on the way is
    %% soon made up for, a gateway that never answers is failed.
    Options = [{request_timer, #megaco_incr_timer{wait_for = 150, factor = 1, incr = 0, max_retries = 20}}],
    Main = self(),
    Workers = [spawn_link(fun() -> Main ! {worker, rounds(CH, Options, ?LOSSY_ROUNDS)} end)
               || _ <- lists:seq(1, ?LOSSY_WORKERS)],
    Terms = lists:append([receive {worker, Ts} -> Ts after 60000 -> fail("a worker never finished") end
                          || _ <- Workers]),
    %% An Add run twice takes two terminations and answers with one of them.
    Expected = [term_text(#megaco_term_id{id = chosen(N)}) || N <- lists:seq(1, length(Terms))],
    say("controller: lossy path: ~p transactions answered, terminations without a gap: ~p",
        [3 * length(Terms), lists:sort(Terms) =:= lists:sort(Expected)]);
drive(repeat, _, CH) ->
    repeat(gateway_port(CH));
drive(junk, _, CH) ->
    junk(gateway_port(CH)),
    audit_root(CH, "AuditValue answered after the junk");
drive(garbage, tcp, CH) ->
    {ok, S} = gen_tcp:connect({127, 0, 0, 1}, gateway_port(CH), [binary, {active, false}]),
    ok = gen_tcp:send(S, add_message(77)),
    say("controller: garbage stream ~p", [gen_tcp:recv(S, 0, ?WAIT_MS)]),
    audit_root(CH, "AuditValue answered after the garbage").

%% Adds until one is refused: what each took, in order, and the refusal.
fill(CH, Added) ->
    {Ctx, Reply} = add_reply(CH, chosen_termination(), []),
    case reply_error(Reply) of
        none ->
            #'AmmsReply'{terminationID = [Term]} = Reply,
            fill(CH, [{Ctx, Term, local(Reply)} | Added]);
        #'ErrorDescriptor'{errorCode = Code} ->
            {lists:reverse(Added), io_lib:format("error ~p", [Code])}
    end.

%% Rounds of Add, Modify, Subtract; the terminations added.
rounds(_, _, 0) -> [];
rounds(CH, Options, K) ->
    {Ctx, Term} = add(CH, Options),
    modify(CH, Ctx, Term, Options),
    subtract(CH, Ctx, Term, Options),
    [term_text(Term) | rounds(CH, Options, K - 1)].

%% The name of the gateway's nth termination for $, as the encoding has it.
chosen(N) when is_integer(N) ->
    case codec() of
        megaco_pretty_text_encoder -> ["rtp", integer_to_list(N)];
        megaco_ber_encoder -> [octet(1), octet(N bsr 8), octet(N band 255)]
    end.

octet(V) -> lists:flatten(io_lib:format("~8.2.0B", [V])).

%% ---- requests through megaco ----

%% The one action reply to a transaction of one action; What names it in a
%% failure line.
call(CH, What, Actions, Options) ->
    case within("the reply to " ++ What, ?CALL_MS, fun() -> megaco:call(CH, Actions, Options) end) of
        {_Version, {ok, [Reply]}} -> Reply;
        {_Version, Other} -> fail(io_lib:format("~s: a reply it cannot use: ~W", [What, Other, 10]))
    end.

%% The command replies to one action of these commands, each read back by
%% megaco's encoder.
command_replies(CH, What, Ctx, Commands) -> command_replies(CH, What, Ctx, Commands, []).
command_replies(CH, What, Ctx, Commands, Options) ->
    Reqs = [#'CommandRequest'{command = C} || C <- Commands],
    case call(CH, What, [#'ActionRequest'{contextId = Ctx, commandRequests = Reqs}], Options) of
        #'ActionReply'{commandReply = Replies} = Reply when is_list(Replies) ->
            written_back(What, Reply),
            Replies;
        Other -> fail(io_lib:format("~s: a reply it cannot use: ~W", [What, Other, 10]))
    end.

%% megaco must write the reply again as it read it.
written_back(What, Reply) ->
    Txn = {transactionReply, #'TransactionReply'{transactionId = 1, transactionResult = {actionReplies, [Reply]}}},
    Msg = #'MegacoMessage'{mess = #'Message'{version = 1, mId = ?MID, messageBody = {transactions, [Txn]}}},
    case (codec()):encode_message([], Msg) of
        {ok, _} -> ok;
        Error -> fail(io_lib:format("~s: megaco cannot write the reply back: ~W", [What, Error, 10]))
    end.

%% "error N" for a command refused, the termination it names otherwise.
summary(What, Tag, [{Tag, Body}]) ->
    case reply_error(Body) of
        #'ErrorDescriptor'{errorCode = Code} -> io_lib:format("error ~p", [Code]);
        none -> reply_term(What, Body)
    end;
summary(What, Tag, Other) ->
    fail(io_lib:format("~s: not one ~p: ~W", [What, Tag, Other, 10])).

reply_error(#'AmmsReply'{terminationAudit = Audit}) when is_list(Audit) -> audit_error(Audit);
reply_error({auditResult, #'AuditResult'{terminationAuditResult = Audit}}) -> audit_error(Audit);
reply_error({error, E}) -> E;
reply_error(#'NotifyReply'{errorDescriptor = #'ErrorDescriptor'{} = E}) -> E;
reply_error(#'ServiceChangeReply'{serviceChangeResult = {errorDescriptor, E}}) -> E;
reply_error(_) -> none.

audit_error(Audit) ->
    case [E || {errorDescriptor, E} <- Audit] of
        [E | _] -> E;
        [] -> none
    end.

reply_term(_, #'AmmsReply'{terminationID = [T]}) -> term_text(T);
reply_term(_, {auditResult, #'AuditResult'{terminationID = T}}) -> term_text(T);
reply_term(_, #'NotifyReply'{terminationID = [T]}) -> term_text(T);
reply_term(_, #'ServiceChangeReply'{terminationID = [T]}) -> term_text(T);
reply_term(What, Other) -> fail(io_lib:format("~s: no termination in ~W", [What, Other, 10])).

amm(Term, Mode) -> #'AmmRequest'{terminationID = [Term], descriptors = [stream(Mode)]}.

audit(Term) ->
    #'AuditRequest'{terminationID = Term, auditDescriptor = #'AuditDescriptor'{auditToken = [mediaToken]}}.

notify(Term) ->
    Event = #'ObservedEvent'{eventName = "g/cause", eventParList = []},
    #'NotifyRequest'{terminationID = [Term],
                     observedEventsDescriptor = #'ObservedEventsDescriptor'{requestId = 1, observedEventLst = [Event]}}.

service_change(Term) ->
    #'ServiceChangeRequest'{terminationID = [Term],
                            serviceChangeParms = #'ServiceChangeParm'{serviceChangeMethod = forced,
                                                                      serviceChangeReason = ["905"]}}.

audit_root(CH, Said) ->
    case call(CH, "AuditValue", [audit_root_action()], []) of
        #'ActionReply'{commandReply = [{auditValueReply, _}]} -> say("controller: " ++ Said ++ ": ROOT");
        Other -> fail(io_lib:format("AuditValue: a reply it cannot use: ~W", [Other, 10]))
    end.

stream(Mode) ->
    Control = #'LocalControlDescriptor'{streamMode = Mode},
    {mediaDescriptor, #'MediaDescriptor'{
        streams = {multiStream, [#'StreamDescriptor'{streamID = 1,
                                                     streamParms = #'StreamParms'{localControlDescriptor = Control}}]}}}.

add(CH, Options) ->
    {Ctx, #'AmmsReply'{terminationID = [Term]} = Reply} = add_reply(CH, chosen_termination(), Options),
    say("controller: Add answered: context ~p, termination ~s, local ~s", [Ctx, term_text(Term), local(Reply)]),
    {Ctx, Term}.

%% The context and the reply of an Add of Term to a context the gateway chooses.
add_reply(CH, Term, Options) ->
    case call(CH, "Add", [add_action(Term)], Options) of
        #'ActionReply'{contextId = Ctx, commandReply = [{addReply, #'AmmsReply'{terminationID = [_]} = Reply}]} ->
            {Ctx, Reply};
        Other -> fail(io_lib:format("Add: a reply it cannot use: ~W", [Other, 10]))
    end.

modify(CH, Ctx, Term) -> modify(CH, Ctx, Term, []).
modify(CH, Ctx, Term, Options) ->
    Replies = command_replies(CH, "Modify", Ctx, [{modReq, amm(Term, recvOnly)}], Options),
    say("controller: Modify answered: ~s", [summary("Modify", modReply, Replies)]).

subtract(CH, Ctx, Term) -> subtract(CH, Ctx, Term, []).
subtract(CH, Ctx, Term, Options) ->
    Replies = command_replies(CH, "Subtract", Ctx, [{subtractReq, #'SubtractRequest'{terminationID = [Term]}}],
                              Options),
    say("controller: Subtract answered: ~s", [summary("Subtract", subtractReply, Replies)]).

term_text(#megaco_term_id{id = Levels}) -> lists:flatten(lists:join("/", Levels)).

%% The media line of the Local descriptor a reply carries; "none" for a
%% reply without one (each part of it may be left out).
local(#'AmmsReply'{terminationAudit = Audit}) ->
    Lines = [P || {mediaDescriptor, #'MediaDescriptor'{streams = Streams}} <- listed(Audit),
                  #'StreamParms'{localDescriptor = L} <- stream_parms(Streams),
                  #'LocalRemoteDescriptor'{propGrps = Groups} <- [L], Group <- listed(Groups),
                  #'PropertyParm'{name = "m"} = P <- listed(Group)],
    case Lines of
        [#'PropertyParm'{value = [V | _]} | _] -> "m=" ++ V;
        _ -> "none"
    end.

listed(L) when is_list(L) -> L;
listed(_) -> [].

stream_parms({oneStream, P}) -> [P];
stream_parms({multiStream, Ss}) -> [P || #'StreamDescriptor'{streamParms = P} <- listed(Ss)];
stream_parms(_) -> [].

%% ---- messages of our own making, on sockets of our own ----

gateway_port(#megaco_conn_handle{remote_mid = {ip4Address, #'IP4Address'{portNumber = P}}}) -> P.

add_message(TransId) ->
    Txn = {transactionRequest, #'TransactionRequest'{transactionId = TransId, actions = [add_action()]}},
    encode(#'MegacoMessage'{mess = #'Message'{version = 1, mId = ?MID, messageBody = {transactions, [Txn]}}}).

%% AuditValue of ROOT's packages, on the null context.
audit_root_action() ->
    Audit = #'AuditRequest'{terminationID = ?megaco_root_termination_id,
                            auditDescriptor = #'AuditDescriptor'{auditToken = [packagesToken]}},
    #'ActionRequest'{contextId = ?megaco_null_context_id,
                     commandRequests = [#'CommandRequest'{command = {auditValueRequest, Audit}}]}.

%% Add of Term (by default one the gateway chooses) to a context it chooses.
add_action() -> add_action(chosen_termination()).

add_action(Term) ->
    Req = #'CommandRequest'{command = {addReq, amm(Term, sendRecv)}},
    #'ActionRequest'{contextId = ?megaco_choose_context_id, commandRequests = [Req]}.

chosen_termination() -> #megaco_term_id{contains_wildcards = true, id = [[?megaco_choose]]}.

%% The same request twice: the same reply twice, executed once.
repeat(Port) ->
    {ok, S} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}]),
    Request = add_message(9001),
    ok = gen_udp:send(S, {127, 0, 0, 1}, Port, Request),
    {ok, {_, _, First}} = gen_udp:recv(S, 0, ?WAIT_MS),
    ok = gen_udp:send(S, {127, 0, 0, 1}, Port, Request),
    {ok, {_, _, Second}} = gen_udp:recv(S, 0, ?WAIT_MS),
    say("controller: repeated request 9001 answered twice, same reply: ~p, reply to ~p",
        [First =:= Second, reply_id(First)]).

reply_id(Bin) ->
    case decode(Bin) of
        {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {transactions, [{transactionReply, R}]}}}} ->
            R#'TransactionReply'.transactionId;
        Other -> Other
    end.

%% Junk from the gateway's peer's host is answered as H.248.1 has it: a
%% datagram without a message header gets nothing (its sender may be
%% forged), a message whose body does not read the message's error, a
%% request whose id reads a reply with its error; the transactions beside a
%% broken one run; junk from elsewhere is dropped; either way the gateway
%% serves on.
junk(Port) ->
    {ok, S} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}]),
    Junk = [{"junk of 5 bytes", <<"hello">>}, {"junk of 4 bytes", <<0, 1, 2, 255>>},
            {"junk after a header", after_header(codec())},
            {"a broken transaction 77", broken(codec())}, {"a damaged reply 5", damaged_reply(codec())},
            {"junk of 60000 bytes", binary:copy(<<"x">>, 60000)}],
    lists:foreach(fun({What, J}) ->
                          ok = gen_udp:send(S, {127, 0, 0, 1}, Port, J),
                          say("controller: ~s answered: ~s", [What, answer(S)])
                  end, Junk),
    ok = gen_udp:send(S, {127, 0, 0, 1}, Port, beside(codec())),
    Answers = lists:sort([lists:flatten(answer(S)), lists:flatten(answer(S))]),
    say("controller: a broken transaction 79 beside a good one 78 answered: ~s", [lists:join(", ", Answers)]),
    {ok, Stranger} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 2}}, {active, false}]),
    ok = gen_udp:send(Stranger, {127, 0, 0, 1}, Port, add_message(77)),
    say("controller: stranger answered: ~s", [answer(Stranger)]).

%% A header, then no transaction: in binary, a transaction of a later
%% version (a request's tag [0] made [4]).
after_header(megaco_pretty_text_encoder) ->
    <<"MEGACO/1 [127.0.0.1]:1\nhello">>;
after_header(megaco_ber_encoder) ->
    retagged(add_message(80), <<16#80, 1, 80>>, 16#A4).

%% A transaction whose id reads and whose actions do not: in binary, the
%% request's actions [1] under a tag of no field.
broken(megaco_pretty_text_encoder) ->
    <<"MEGACO/1 [127.0.0.1]:1\nTransaction = 77 { nonsense">>;
broken(megaco_ber_encoder) ->
    replaced(add_message(77), <<16#80, 1, 77, 16#A1>>, <<16#80, 1, 77, 16#A5>>).

%% A reply whose result does not read: in binary, under a tag of no field.
damaged_reply(megaco_pretty_text_encoder) ->
    <<"MEGACO/1 [127.0.0.1]:1\nReply = 5 { nonsense">>;
damaged_reply(megaco_ber_encoder) ->
    Subtract = {subtractReply, #'AmmsReply'{terminationID = [?megaco_root_termination_id]}},
    Reply = #'TransactionReply'{transactionId = 5,
                                transactionResult = {actionReplies, [#'ActionReply'{contextId = ?megaco_null_context_id,
                                                                                    commandReply = [Subtract]}]}},
    Bin = encode(#'MegacoMessage'{mess = #'Message'{version = 1, mId = ?MID,
                                                    messageBody = {transactions, [{transactionReply, Reply}]}}}),
    replaced(Bin, <<16#80, 1, 5, 16#A2>>, <<16#80, 1, 5, 16#A5>>).

%% Request 79, broken as broken/1 breaks 77, before request 78, an AuditValue.
beside(megaco_pretty_text_encoder) ->
    <<"MEGACO/1 [127.0.0.1]:1\nTransaction = 79 { Context = - { nonsense { \"}\" } } }\n"
      "Transaction = 78 { Context = - { AuditValue = ROOT { Audit { Packages } } } }">>;
beside(megaco_ber_encoder) ->
    Txns = [{transactionRequest, #'TransactionRequest'{transactionId = 79, actions = [add_action()]}},
            {transactionRequest, #'TransactionRequest'{transactionId = 78, actions = [audit_root_action()]}}],
    Bin = encode(#'MegacoMessage'{mess = #'Message'{version = 1, mId = ?MID, messageBody = {transactions, Txns}}}),
    replaced(Bin, <<16#80, 1, 79, 16#A1>>, <<16#80, 1, 79, 16#A5>>).

%% Bin with the octets Old (its first match) made New.
replaced(Bin, Old, New) ->
    {At, Len} = binary:match(Bin, Old),
    <<Head:At/binary, _:Len/binary, Tail/binary>> = Bin,
    <<Head/binary, New/binary, Tail/binary>>.

%% Bin with the tag of the element whose content starts with Mark (after a
%% one-octet length) made Tag.
retagged(Bin, Mark, Tag) ->
    {At, _} = binary:match(Bin, Mark),
    Before = At - 2,
    <<Head:Before/binary, _, Tail/binary>> = Bin,
    <<Head/binary, Tag, Tail/binary>>.

answer(S) ->
    case gen_udp:recv(S, 0, 500) of
        {ok, {_, _, Bin}} ->
            case decode(Bin) of
                {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {messageError, E}}}} ->
                    io_lib:format("error ~p", [E#'ErrorDescriptor'.errorCode]);
                {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {transactions, [{transactionReply, R}]}}}} ->
                    case R of
                        #'TransactionReply'{transactionId = Id, transactionResult = {transactionError, E}} ->
                            io_lib:format("error ~p in reply to ~p", [E#'ErrorDescriptor'.errorCode, Id]);
                        #'TransactionReply'{transactionId = Id} ->
                            io_lib:format("reply to ~p", [Id])
                    end;
                Other -> io_lib:format("~p", [Other])
            end;
        {error, timeout} -> "nothing"
    end.

%% Reads and never answers; says each request's id as it comes.
silent(S) ->
    case gen_udp:recv(S, 0, 60000) of
        {ok, {_, _, Bin}} ->
            case decode(Bin) of
                {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {transactions, Ts}}}} ->
                    [say("controller: got transaction ~p", [Id])
                     || {transactionRequest, #'TransactionRequest'{transactionId = Id}} <- Ts];
                _ -> say("controller: got something else")
            end,
            silent(S);
        {error, timeout} -> ok
    end.

fail(Why) ->
    say("controller: failed: ~s", [Why]),
    halt(1).

%% ---- megaco's user callbacks (user_args: the main process and the mode) ----

handle_connect(_CH, _Version, _Args) -> ok.
handle_disconnect(_CH, _Version, _Reason, _Args) -> ok.
handle_syntax_error(_RH, _Version, _ED, _Args) -> reply.
handle_message_error(_CH, _Version, _ED, _Args) -> ok.

handle_trans_request(CH, _Version, [#'ActionRequest'{commandRequests = [#'CommandRequest'{command = Cmd}]}],
                     {Main, Mode}) ->
    case Cmd of
        {serviceChangeReq, #'ServiceChangeRequest'{serviceChangeParms = P}} ->
            #'ServiceChangeParm'{serviceChangeMethod = Method, serviceChangeReason = [Reason | _]} = P,
            Mid = mid_text(CH),
            case Method of
                restart ->
                    say("controller: registered ~s, method restart, reason ~s", [Mid, Reason]),
                    Main ! {registered, CH};
                _ ->
                    say("controller: ~s left service, method ~p, reason ~s", [Mid, Method, Reason]),
                    Main ! {left, CH}
            end,
            Result = {serviceChangeResParms, #'ServiceChangeResParm'{serviceChangeVersion = 1}},
            Reply = {serviceChangeReply, #'ServiceChangeReply'{terminationID = [?megaco_root_termination_id],
                                                                serviceChangeResult = Result}},
            Replies = [#'ActionReply'{contextId = ?megaco_null_context_id, commandReply = [Reply]}],
            case {Mode, Method} of
                {ack, restart} -> {{handle_ack, registration}, Replies};
                _ -> {discard_ack, Replies}
            end;
        _ ->
            {discard_ack, {error, #'ErrorDescriptor'{errorCode = ?megaco_not_implemented}}}
    end;
handle_trans_request(_CH, _Version, _Actions, _Args) ->
    {discard_ack, {error, #'ErrorDescriptor'{errorCode = ?megaco_not_implemented}}}.

handle_trans_long_request(_CH, _Version, _Data, _Args) -> {discard_ack, []}.
handle_trans_reply(_CH, _Version, _Reply, _Data, _Args) -> ok.
handle_trans_ack(_CH, _Version, Status, registration, {Main, _}) -> Main ! {acked, Status}, ok;
handle_trans_ack(_CH, _Version, _Status, _Data, _Args) -> ok.
handle_unexpected_trans(_CH, _Version, _Trans, _Args) -> ok.
handle_trans_request_abort(_CH, _Version, _TransNo, _Pid, _Args) -> ok.

mid_text(#megaco_conn_handle{remote_mid = {ip4Address, #'IP4Address'{address = [A, B, C, D], portNumber = P}}}) ->
    io_lib:format("[~p.~p.~p.~p]:~p", [A, B, C, D, P]);
mid_text(#megaco_conn_handle{remote_mid = Other}) ->
    io_lib:format("~p", [Other]).
