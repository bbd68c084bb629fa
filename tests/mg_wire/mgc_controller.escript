#!/usr/bin/env escript
%%! -noshell
%% A media-gateway controller on Erlang/OTP's megaco, run as a black box
%% through its user API, for the gateway's end-to-end tests. Every line it
%% prints for the test starts with "controller".
%%
%%   mgc_controller.escript MODE TRANSPORT [ENCODING]
%%
%% It listens on a free loopback port and prints "controller port P"; the
%% test then starts the gateway toward that port. TRANSPORT is udp or tcp,
%% ENCODING text (megaco's pretty text codec, the default) or binary (its
%% BER codec): what it sends and reads, through megaco and on its own
%% sockets alike. Modes:
%%   main     registers the gateway, then drives AuditValue, Add, Modify,
%%            Subtract, and waits for it to leave service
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
%% The lossy mode: processes, rounds of Add, Modify, Subtract each.
-define(LOSSY_WORKERS, 8).
-define(LOSSY_ROUNDS, 10).

main([Mode, Transport]) ->
    main([Mode, Transport, "text"]);
main([Mode, Transport, Encoding]) when Encoding =:= "text"; Encoding =:= "binary" ->
    case application:load(megaco) of
        ok -> ok;
        {error, {already_loaded, megaco}} -> ok;
        _ -> say("controller: megaco missing"), halt(77)
    end,
    persistent_term:put(codec, codec(list_to_atom(Encoding))),
    run(list_to_atom(Mode), list_to_atom(Transport)),
    halt(0);
main(_) ->
    say("usage: mgc_controller.escript MODE udp|tcp [text|binary]"),
    halt(2).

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
run(Mode, Transport) ->
    ok = megaco:start(),
    ok = megaco:start_user(?MID, [{user_mod, ?MODULE}, {user_args, [{self(), Mode}]},
                                  {send_mod, send_mod(Transport)},
                                  {encoding_mod, codec()}, {encoding_config, []}]),
    RH = megaco:user_info(?MID, receive_handle),
    Port = listen(Transport, RH),
    say("controller port ~p", [Port]),
    CH = receive {registered, C} -> C after ?WAIT_MS -> fail("no registration") end,
    drive(Mode, Transport, CH),
    say("controller: done"),
    receive {left, _} -> ok after ?WAIT_MS -> fail("the gateway did not leave service") end.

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

call(CH, Actions, Options) ->
    case megaco:call(CH, Actions, Options) of
        {_Version, {ok, [Reply]}} -> Reply;
        Other -> fail(io_lib:format("~p", [Other]))
    end.

audit_root(CH, Said) ->
    Audit = #'AuditRequest'{terminationID = ?megaco_root_termination_id,
                            auditDescriptor = #'AuditDescriptor'{auditToken = [packagesToken]}},
    Req = #'CommandRequest'{command = {auditValueRequest, Audit}},
    #'ActionReply'{commandReply = [{auditValueReply, _}]} =
        call(CH, [#'ActionRequest'{contextId = ?megaco_null_context_id, commandRequests = [Req]}], []),
    say("controller: " ++ Said ++ ": ROOT").

stream(Mode) ->
    Control = #'LocalControlDescriptor'{streamMode = Mode},
    {mediaDescriptor, #'MediaDescriptor'{
        streams = {multiStream, [#'StreamDescriptor'{streamID = 1,
                                                     streamParms = #'StreamParms'{localControlDescriptor = Control}}]}}}.

add(CH, Options) ->
    Choose = #megaco_term_id{contains_wildcards = true, id = [[?megaco_choose]]},
    Req = #'CommandRequest'{command = {addReq, #'AmmRequest'{terminationID = [Choose],
                                                             descriptors = [stream(sendRecv)]}}},
    #'ActionReply'{contextId = Ctx, commandReply = [{addReply, #'AmmsReply'{terminationID = [Term]} = Reply}]} =
        call(CH, [#'ActionRequest'{contextId = ?megaco_choose_context_id, commandRequests = [Req]}], Options),
    say("controller: Add answered: context ~p, termination ~s, local ~s", [Ctx, term_text(Term), local(Reply)]),
    {Ctx, Term}.

modify(CH, Ctx, Term) -> modify(CH, Ctx, Term, []).
modify(CH, Ctx, Term, Options) ->
    Req = #'CommandRequest'{command = {modReq, #'AmmRequest'{terminationID = [Term],
                                                             descriptors = [stream(recvOnly)]}}},
    #'ActionReply'{commandReply = [{modReply, _}]} =
        call(CH, [#'ActionRequest'{contextId = Ctx, commandRequests = [Req]}], Options),
    say("controller: Modify answered: ~s", [term_text(Term)]).

subtract(CH, Ctx, Term) -> subtract(CH, Ctx, Term, []).
subtract(CH, Ctx, Term, Options) ->
    Req = #'CommandRequest'{command = {subtractReq, #'SubtractRequest'{terminationID = [Term]}}},
    #'ActionReply'{commandReply = [{subtractReply, _}]} =
        call(CH, [#'ActionRequest'{contextId = Ctx, commandRequests = [Req]}], Options),
    say("controller: Subtract answered: ~s", [term_text(Term)]).

term_text(#megaco_term_id{id = Levels}) -> lists:flatten(lists:join("/", Levels)).

%% The media line of the Local descriptor a reply carries.
local(#'AmmsReply'{terminationAudit = Audit}) ->
    Lines = [P || {mediaDescriptor, #'MediaDescriptor'{streams = {multiStream, Ss}}} <- Audit,
                  #'StreamDescriptor'{streamParms = #'StreamParms'{localDescriptor = L}} <- Ss,
                  #'LocalRemoteDescriptor'{propGrps = Groups} <- [L], Group <- Groups,
                  #'PropertyParm'{name = "m"} = P <- Group],
    case Lines of
        [#'PropertyParm'{value = [V | _]} | _] -> "m=" ++ V;
        _ -> "none"
    end.

%% ---- messages of our own making, on sockets of our own ----

gateway_port(#megaco_conn_handle{remote_mid = {ip4Address, #'IP4Address'{portNumber = P}}}) -> P.

add_message(TransId) ->
    Choose = #megaco_term_id{contains_wildcards = true, id = [[?megaco_choose]]},
    Req = #'CommandRequest'{command = {addReq, #'AmmRequest'{terminationID = [Choose], descriptors = [stream(sendRecv)]}}},
    Action = #'ActionRequest'{contextId = ?megaco_choose_context_id, commandRequests = [Req]},
    Txn = {transactionRequest, #'TransactionRequest'{transactionId = TransId, actions = [Action]}},
    encode(#'MegacoMessage'{mess = #'Message'{version = 1, mId = ?MID, messageBody = {transactions, [Txn]}}}).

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

%% Junk from the gateway's peer is answered with an error, from elsewhere
%% dropped; either way the gateway serves on.
junk(Port) ->
    {ok, S} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 1}}, {active, false}]),
    Junk = [{"junk of 5 bytes", <<"hello">>}, {"junk of 4 bytes", <<0, 1, 2, 255>>},
            {"a broken transaction 77", broken(codec())}, {"junk of 60000 bytes", binary:copy(<<"x">>, 60000)}],
    lists:foreach(fun({What, J}) ->
                          ok = gen_udp:send(S, {127, 0, 0, 1}, Port, J),
                          say("controller: ~s answered: ~s", [What, answer(S)])
                  end, Junk),
    {ok, Stranger} = gen_udp:open(0, [binary, {ip, {127, 0, 0, 2}}, {active, false}]),
    ok = gen_udp:send(Stranger, {127, 0, 0, 1}, Port, add_message(77)),
    say("controller: stranger answered: ~s", [answer(Stranger)]).

%% A transaction whose id reads and whose actions do not: in binary, the
%% request's actions [1] under a tag of no field.
broken(megaco_pretty_text_encoder) ->
    <<"MEGACO/1 [127.0.0.1]:1\nTransaction = 77 { nonsense">>;
broken(megaco_ber_encoder) ->
    Bin = add_message(77),
    {At, _} = binary:match(Bin, <<16#80, 1, 77, 16#A1>>),
    <<Head:(At + 3)/binary, 16#A1, Tail/binary>> = Bin,
    <<Head/binary, 16#A5, Tail/binary>>.

answer(S) ->
    case gen_udp:recv(S, 0, 500) of
        {ok, {_, _, Bin}} ->
            case decode(Bin) of
                {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {messageError, E}}}} ->
                    io_lib:format("error ~p", [E#'ErrorDescriptor'.errorCode]);
                {ok, #'MegacoMessage'{mess = #'Message'{messageBody = {transactions, [{transactionReply, R}]}}}} ->
                    #'TransactionReply'{transactionId = Id, transactionResult = {transactionError, E}} = R,
                    io_lib:format("error ~p in reply to ~p", [E#'ErrorDescriptor'.errorCode, Id]);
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
