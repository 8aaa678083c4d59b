-- Storage rows: own top-level folder for writes; chat pictures for the conversation's members.
select pg_temp.login(5);   -- David
do $$
begin
  insert into storage.objects (bucket_id, name, owner_id) values ('avatars', auth.uid()::text || '/avatar.png', auth.uid()::text);
  insert into storage.objects (bucket_id, name, owner_id) values ('product-images', auth.uid()::text || '/p9/a.jpg', auth.uid()::text);
  insert into storage.objects (bucket_id, name, owner_id) values ('chat-media', auth.uid()::text || '/c1.jpg', auth.uid()::text);
  insert into storage.objects (bucket_id, name, owner_id) values ('verification-docs', auth.uid()::text || '/1-id.jpg', auth.uid()::text);
  perform pg_temp.fails(format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'avatars', pg_temp.u(2) || '/avatar.png'), '42501');
  perform pg_temp.fails($q$insert into storage.objects (bucket_id, name) values ('chat-media', 'unknown/x.jpg')$q$, '42501');
  perform pg_temp.fails($q$insert into storage.objects (bucket_id, name) values ('product-images', 'demo/x.jpg')$q$, '42501');
  -- Upsert of the own avatar; someone else's object cannot be changed or removed.
  assert pg_temp.changed(format('update storage.objects set metadata = %L where name = %L', '{}', auth.uid()::text || '/avatar.png')) = 1;
  assert pg_temp.changed(format('delete from storage.objects where name = %L', pg_temp.u(2) || '/avatar.jpg')) = 0;
  assert pg_temp.changed($q$delete from storage.objects where name like 'demo/%'$q$) = 0;
  -- The picture goes into his chat with Amina.
  insert into public.messages (conversation_id, sender_id, message_type, content, attachment_url)
  values (pg_temp.id('e', 1), auth.uid()::text, 'image', '', auth.uid()::text || '/c1.jpg');
end $$;

select pg_temp.login(2);   -- Amina, in that chat, may sign a link to it; the documents stay private
do $$
begin
  assert (select count(*) from storage.objects where bucket_id = 'chat-media') = 1;
  assert (select count(*) from storage.objects where bucket_id = 'verification-docs') = 0;
  assert (select count(*) from storage.objects where bucket_id = 'product-images') > 30, 'public bucket listing';
end $$;

select pg_temp.login(6);   -- Esther is not in it, and naming the object in a chat of her own grants nothing
do $$
begin
  assert (select count(*) from storage.objects where bucket_id = 'chat-media') = 0;
  insert into public.messages (conversation_id, sender_id, message_type, content, attachment_url)
  values (pg_temp.id('e', 3), auth.uid()::text, 'image', '', pg_temp.u(5) || '/c1.jpg');
  assert (select count(*) from storage.objects where bucket_id = 'chat-media') = 0;
end $$;

select pg_temp.login(2);   -- Amina, who may read it, names it in her chat with Esther
do $$
begin
  insert into public.messages (conversation_id, sender_id, message_type, content, attachment_url)
  values (pg_temp.id('e', 3), auth.uid()::text, 'image', '', pg_temp.u(5) || '/c1.jpg');
end $$;
select pg_temp.login(6);   -- only the uploader's own message shares it
do $$ begin assert (select count(*) from storage.objects where bucket_id = 'chat-media') = 0; end $$;

select pg_temp.login(1);   -- Administrators read verification documents
do $$ begin assert (select count(*) from storage.objects where bucket_id = 'verification-docs') = 1; end $$;

select pg_temp.guest();
do $$
begin
  assert (select count(*) from storage.objects where bucket_id = 'avatars') = 7;
  assert (select count(*) from storage.objects where bucket_id in ('chat-media', 'verification-docs')) = 0;
  perform pg_temp.fails($q$insert into storage.objects (bucket_id, name) values ('avatars', 'x/y.png')$q$, '42501');
end $$;

rollback;
