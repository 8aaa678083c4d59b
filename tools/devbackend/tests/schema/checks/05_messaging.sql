-- Chats: the unfiltered unread query, creating a conversation, last message, read marks, blocks.
select pg_temp.login(5);   -- David: in conversations 1, 2 and 4
do $$
begin
  -- The unread query sends no conversation filter: row rules alone keep it to his conversations.
  assert (select count(*) from public.messages where sender_id <> auth.uid()::text and status <> 'read') = 2;
  assert (select count(distinct conversation_id) from public.messages) = 3;
  assert not exists (select 1 from public.messages where conversation_id = pg_temp.id('e', 3));
  assert (select count(*) from public.conversations) = 3;
  assert (select count(*) from public.conversation_participants) = 6, 'the participants of his conversations only';
end $$;

select pg_temp.login(6);   -- Esther: only conversation 3
do $$
begin
  assert (select count(*) from public.messages where sender_id <> auth.uid()::text and status <> 'read') = 1;
  assert (select count(*) from public.messages) = 2;
end $$;

select pg_temp.login(1);   -- The administrator does not read other people's chats.
do $$ begin assert (select count(*) from public.messages) = 0; end $$;

select pg_temp.login(6);   -- Esther starts a chat with Chloe the way the app does
do $$
declare
  conv text;
  msg text;
  n int;
begin
  insert into public.conversations default values returning id into conv;
  assert (select count(*) from public.conversations where id = conv) = 1, 'the creator reads the new row back';
  -- Both participant rows in one request, read back.
  with x as (insert into public.conversation_participants (conversation_id, user_id)
             values (conv, auth.uid()::text), (conv, pg_temp.u(4)) returning user_id)
  select count(*) into n from x;
  assert n = 2;
  -- Finding it again: the other user's participant row in her conversations.
  assert (select conversation_id from public.conversation_participants
           where user_id = pg_temp.u(4) and conversation_id in (select conversation_id from public.conversation_participants
                                                                  where user_id = auth.uid()::text)) = conv;
  insert into public.messages (conversation_id, sender_id, message_type, content, status)
  values (conv, auth.uid()::text, 'text', 'Is the villa still available?', 'sent');
  insert into public.messages (conversation_id, sender_id, message_type, content, attachment_url, status)
  values (conv, auth.uid()::text, 'image', '', pg_temp.u(6) || '/pic.jpg', 'sent') returning id into msg;
  assert (select last_message_text from public.conversations where id = conv) = '📷 Photo';
  assert (select last_message_at from public.conversations where id = conv) is not null;
  -- Sending in someone else's name, or into a conversation she is not in, is refused.
  perform pg_temp.fails(format('insert into public.messages (conversation_id, sender_id, content) values (%L, %L, %L)',
                               conv, pg_temp.u(4), 'fake'), '42501');
  perform pg_temp.fails(format('insert into public.messages (conversation_id, sender_id, content) values (%L, %L, %L)',
                               pg_temp.id('e', 1), auth.uid(), 'hi'), '42501');
  -- Content cannot be edited; the sender does not mark her own message read.
  perform pg_temp.fails(format('update public.messages set content = %L where id = %L', 'edited', msg), '42501');
  assert pg_temp.changed(format('update public.messages set status = %L where id = %L', 'read', msg)) = 0;
  -- Adding herself to someone else's conversation is refused.
  perform pg_temp.fails(format('insert into public.conversation_participants (conversation_id, user_id) values (%L, %L)',
                               pg_temp.id('e', 1), auth.uid()), '42501');
  -- Only the sender deletes a message; the preview falls back to the one before it, and to
  -- nothing once the conversation is empty.
  assert pg_temp.changed(format('delete from public.messages where id = %L', msg)) = 1;
  assert (select last_message_text from public.conversations where id = conv) = 'Is the villa still available?';
  delete from public.messages where conversation_id = conv;
  assert (select last_message_text is null and last_message_at is null from public.conversations where id = conv);
  assert pg_temp.changed(format('delete from public.messages where conversation_id = %L', pg_temp.id('e', 3))) = 1;
end $$;

select pg_temp.owner();    -- A message edited on the server side shows in the preview.
do $$
declare
  conv text := pg_temp.id('e', 1);
begin
  update public.messages set content = 'Edited by moderation'
   where id = (select id from public.messages where conversation_id = conv order by created_at desc, id desc limit 1);
  assert (select last_message_text from public.conversations where id = conv) = 'Edited by moderation';
end $$;

select pg_temp.login(2);   -- Amina marks conversation 1 read; outsiders cannot
do $$
begin
  -- The direct update the client falls back to reaches the other side's messages only.
  assert pg_temp.changed(format('update public.messages set status = %L where conversation_id = %L and sender_id <> %L',
                                'read', pg_temp.id('e', 1), auth.uid())) = 2;
  perform public.mark_conversation_read(pg_temp.id('e', 1));
  assert (select count(*) from public.messages where conversation_id = pg_temp.id('e', 1)
           and sender_id <> auth.uid()::text and status <> 'read') = 0;
  assert (select count(*) from public.messages where conversation_id = pg_temp.id('e', 1) and status = 'sent') = 1,
         'her own message stays unread for David';
  perform pg_temp.fails(format('select public.mark_conversation_read(%L)', pg_temp.id('e', 2)), '42501');
end $$;

select pg_temp.login(4);   -- Chloe blocks David: he can no longer write to her
do $$ begin insert into public.blocks (blocker_id, blocked_id) values (auth.uid()::text, pg_temp.u(5)); end $$;
select pg_temp.login(5);
do $$
begin
  perform pg_temp.fails(format('insert into public.messages (conversation_id, sender_id, content) values (%L, %L, %L)',
                               pg_temp.id('e', 4), auth.uid(), 'hello?'), '42501');
  -- Still free to write to Amina.
  insert into public.messages (conversation_id, sender_id, content) values (pg_temp.id('e', 1), auth.uid()::text, 'Deal.');
end $$;

rollback;
