-- Backend-maintained values (triggers) and the remote procedures the client calls.

set client_min_messages = warning;


-- ---------------------------------------------------------------------
-- Backend-maintained values (triggers)
-- ---------------------------------------------------------------------
create or replace function public.notify(p_user text, p_type text, p_title text, p_body text,
                                         p_entity_type text default null, p_entity_id text default null)
returns void language sql security definer set search_path = public as $$
  insert into public.notifications (user_id, type, title, body, entity_type, entity_id)
  select p_user, p_type, p_title, p_body, p_entity_type, p_entity_id
   where p_user is not null and exists (select 1 from public.profiles where id = p_user);
$$;
revoke execute on function public.notify(text, text, text, text, text, text) from public, anon, authenticated;

-- conversations.last_message_* follow the newest message: the one just sent, and after a delete or
-- an edit the newest one still there (an emptied conversation has none). Read marks leave them alone.
create or replace function public.conversation_refresh_last_message(p_conversation text) returns void
language sql security definer set search_path = public as $$
  update public.conversations c
     set (last_message_text, last_message_at) =
         (select case when m.message_type = 'image' then '📷 Photo' else m.content end, m.created_at
            from public.messages m where m.conversation_id = c.id
           order by m.created_at desc, m.id desc limit 1)
   where c.id = p_conversation;
$$;
revoke execute on function public.conversation_refresh_last_message(text) from public, anon, authenticated;

create or replace function public.messages_last_message() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  if tg_op = 'INSERT' then
    -- The message just sent is the newest, even beside others of the same transaction (same time).
    update public.conversations
       set last_message_text = case when new.message_type = 'image' then '📷 Photo' else new.content end,
           last_message_at   = new.created_at
     where id = new.conversation_id;
    return null;
  end if;
  perform public.conversation_refresh_last_message(old.conversation_id);
  if tg_op = 'UPDATE' and new.conversation_id is distinct from old.conversation_id then
    perform public.conversation_refresh_last_message(new.conversation_id);
  end if;
  return null;
end $$;
create trigger messages_last_message after insert or delete
                                     or update of conversation_id, content, message_type, created_at
  on public.messages for each row execute function public.messages_last_message();

-- A review is of something that exists and that is not the reviewer's own (property_broker names
-- the property, shop the business).
create or replace function public.reviews_check_subject() returns trigger
language plpgsql security definer set search_path = public as $$
declare
  owner text;
begin
  owner := case new.entity_type
             when 'product'         then (select seller_id   from public.products   where id = new.entity_id)
             when 'service'         then (select provider_id from public.services   where id = new.entity_id)
             when 'property_broker' then (select broker_id   from public.properties where id = new.entity_id)
             else                        (select owner_id    from public.businesses where id = new.entity_id)
           end;
  if owner is null then
    raise exception 'The reviewed item does not exist.' using errcode = '23503';
  end if;
  if owner = new.reviewer_id then
    raise exception 'You cannot review your own listing.' using errcode = '42501';
  end if;
  return new;
end $$;
create trigger reviews_check_subject before insert or update of reviewer_id, entity_type, entity_id
  on public.reviews for each row execute function public.reviews_check_subject();

-- ratings/review counts of services and of the reviewed user's profile
create or replace function public.refresh_user_rating(p_user text) returns void
language sql security definer set search_path = public as $$
  with r as (
    select rv.rating from public.reviews rv join public.products x
        on rv.entity_type = 'product' and x.id = rv.entity_id where x.seller_id = p_user
    union all
    select rv.rating from public.reviews rv join public.services x
        on rv.entity_type = 'service' and x.id = rv.entity_id where x.provider_id = p_user
    union all
    select rv.rating from public.reviews rv join public.properties x
        on rv.entity_type = 'property_broker' and x.id = rv.entity_id where x.broker_id = p_user
    union all
    select rv.rating from public.reviews rv join public.businesses x
        on rv.entity_type in ('business', 'shop') and x.id = rv.entity_id where x.owner_id = p_user
  )
  update public.profiles
     set rating = coalesce((select round(avg(rating), 2) from r), 0),
         review_count = (select count(*) from r)
   where id = p_user;
$$;

create or replace function public.reviews_after_change() returns trigger
language plpgsql security definer set search_path = public as $$
declare
  r public.reviews;
  owner text;
begin
  r := coalesce(new, old);
  if r.entity_type = 'service' then
    update public.services s
       set rating = coalesce((select round(avg(v.rating), 2) from public.reviews v
                               where v.entity_type = 'service' and v.entity_id = s.id), 0),
           review_count = (select count(*) from public.reviews v
                            where v.entity_type = 'service' and v.entity_id = s.id)
     where s.id = r.entity_id;
  end if;
  owner := case r.entity_type
             when 'product'         then (select seller_id   from public.products   where id = r.entity_id)
             when 'service'         then (select provider_id from public.services   where id = r.entity_id)
             when 'property_broker' then (select broker_id   from public.properties where id = r.entity_id)
             else                        (select owner_id    from public.businesses where id = r.entity_id)
           end;
  if owner is not null then
    perform public.refresh_user_rating(owner);
    if tg_op = 'INSERT' and owner <> new.reviewer_id then
      perform public.notify(owner, 'rating', 'New review',
        'You received a ' || trim(to_char(new.rating, '9.9')) || '★ review',
        case when new.entity_type in ('product', 'service') then new.entity_type end,
        case when new.entity_type in ('product', 'service') then new.entity_id end);
    end if;
  end if;
  return null;
end $$;
create trigger reviews_after_change after insert or update or delete on public.reviews
  for each row execute function public.reviews_after_change();

-- popularity scores
create or replace function public.favorites_after_change() returns trigger
language plpgsql security definer set search_path = public as $$
declare d double precision := case when tg_op = 'INSERT' then 3 else -3 end;
        r public.favorites := coalesce(new, old);
begin
  if r.entity_type = 'product' then
    update public.products set trending_score = trending_score + d, ranking_score = ranking_score + d
     where id = r.entity_id;
  end if;
  return null;
end $$;
create trigger favorites_after_change after insert or delete on public.favorites
  for each row execute function public.favorites_after_change();

-- price drop -> notify users who saved the product
create or replace function public.products_price_drop() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  if new.price < old.price then
    insert into public.notifications (user_id, type, title, body, entity_type, entity_id)
    select f.user_id, 'price_drop', 'Price drop',
           new.title || ' is now ' || new.currency || ' '
             || case when new.price = trunc(new.price) then to_char(new.price, 'FM999,999,999,999,990')
                     else to_char(new.price, 'FM999,999,999,999,990.00') end,
           'product', new.id
      from public.favorites f
     where f.entity_type = 'product' and f.entity_id = new.id and f.user_id <> new.seller_id;
  end if;
  return null;
end $$;
create trigger products_price_drop after update of price on public.products
  for each row execute function public.products_price_drop();

-- orders / bookings / follows / verification -> notifications
create or replace function public.product_orders_notify() returns trigger
language plpgsql security definer set search_path = public as $$
declare t text := coalesce((select title from public.products where id = new.product_id), 'a product');
begin
  if tg_op = 'INSERT' then
    perform public.notify(new.seller_id, 'order', 'New order',
                          new.quantity || ' × ' || t || ' — cash on delivery', 'order', new.id);
  elsif new.status is distinct from old.status then
    perform public.notify(case when auth.uid()::text = new.seller_id then new.buyer_id else new.seller_id end,
                          'order', 'Order ' || new.status, t, 'order', new.id);
  end if;
  return null;
end $$;
create trigger product_orders_notify after insert or update of status on public.product_orders
  for each row execute function public.product_orders_notify();

create or replace function public.bookings_notify() returns trigger
language plpgsql security definer set search_path = public as $$
declare t text := coalesce((select title from public.services where id = new.service_id), 'your service');
begin
  if tg_op = 'INSERT' then
    perform public.notify(new.provider_id, 'booking', 'New booking request',
                          t || ' on ' || to_char(new.booking_date, 'YYYY-MM-DD'), 'booking', new.id);
  elsif new.status is distinct from old.status then
    perform public.notify(case when auth.uid()::text = new.provider_id then new.client_id else new.provider_id end,
                          'booking', 'Booking ' || new.status, t, 'booking', new.id);
  end if;
  return null;
end $$;
create trigger bookings_notify after insert or update of status on public.bookings
  for each row execute function public.bookings_notify();

create or replace function public.follows_notify() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  perform public.notify(new.following_id, 'follow', 'New follower',
    coalesce(nullif(btrim(concat_ws(' ', (select first_name from public.profiles where id = new.follower_id),
                                         (select last_name  from public.profiles where id = new.follower_id))), ''),
             'Someone') || ' started following you', null, null);
  return null;
end $$;
create trigger follows_notify after insert on public.follows
  for each row execute function public.follows_notify();

create or replace function public.verification_decided() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  if new.status is distinct from old.status then
    if new.status = 'approved' then
      update public.profiles set verification_level = greatest(verification_level, 1) where id = new.user_id;
      perform public.notify(new.user_id, 'verification', 'You are verified', 'Your blue badge is now live.', null, null);
    elsif new.status = 'rejected' then
      perform public.notify(new.user_id, 'verification', 'Verification not approved',
                            coalesce(new.admin_note, 'You can re-apply from Settings.'), null, null);
    end if;
    new.reviewed_at := now();
  end if;
  return new;
end $$;
create trigger verification_decided before update of status on public.verification_requests
  for each row execute function public.verification_decided();

-- ---------------------------------------------------------------------
-- Remote procedures (POST /rest/v1/rpc/<name>)
-- ---------------------------------------------------------------------
create or replace function public.is_conversation_member(p_conversation text) returns boolean
language sql stable security definer set search_path = public as $$
  select exists (select 1 from public.conversation_participants cp
                  where cp.conversation_id = p_conversation and cp.user_id = auth.uid()::text)
$$;

-- Whether another participant of the conversation has blocked the caller. Runs as the owner: the
-- caller cannot see other users' blocks rows.
create or replace function public.is_blocked_in_conversation(p_conversation text) returns boolean
language sql stable security definer set search_path = public as $$
  select exists (select 1
                   from public.conversation_participants cp
                   join public.blocks b on b.blocker_id = cp.user_id
                  where cp.conversation_id = p_conversation
                    and b.blocked_id = auth.uid()::text)
$$;

-- {"product_id": id} -> void. Callable by guests too.
create or replace function public.increment_product_views(product_id text) returns void
language plpgsql security definer set search_path = public as $$
begin
  update public.products p
     set view_count = p.view_count + 1,
         trending_score = p.trending_score + 1,
         ranking_score = p.ranking_score + 0.5
   where p.id = increment_product_views.product_id;
  if found and auth.uid() is not null then
    insert into public.product_views (product_id, viewer_id)
    values (increment_product_views.product_id, auth.uid()::text);
  end if;
end $$;

-- {"p_user": id} -> [{"category_id": int, "score": int}, ...]
create or replace function public.user_interest_categories(p_user text)
returns table (category_id integer, score integer)
language sql stable security definer set search_path = public as $$
  select x.cat, sum(x.w)::integer as score
    from (
      select p.category_id as cat, 3 as w
        from public.favorites f join public.products p on p.id = f.entity_id
       where f.user_id = p_user and f.entity_type = 'product'
      union all
      select p.category_id, 1
        from public.product_views v join public.products p on p.id = v.product_id
       where v.viewer_id = p_user and v.viewed_at > now() - interval '90 days'
      union all
      select p.category_id, 5
        from public.product_orders o join public.products p on p.id = o.product_id
       where o.buyer_id = p_user
      union all
      select p.category_id, 2
        from public.reviews r join public.products p on r.entity_type = 'product' and p.id = r.entity_id
       where r.reviewer_id = p_user
    ) x
   where x.cat is not null
     and (p_user = auth.uid()::text or public.is_admin())
   group by x.cat
   order by score desc, x.cat
   limit 5
$$;

-- {"p_conversation": id} -> void; marks the others' messages read
create or replace function public.mark_conversation_read(p_conversation text) returns void
language plpgsql security definer set search_path = public as $$
declare me text := auth.uid()::text;
begin
  if me is null then
    raise exception 'Not authenticated' using errcode = '28000';
  end if;
  if not public.is_conversation_member(p_conversation) then
    raise exception 'Not a participant of this conversation' using errcode = '42501';
  end if;
  update public.messages
     set status = 'read'
   where conversation_id = p_conversation and sender_id <> me and status <> 'read';
  update public.conversation_participants
     set last_read_at = now()
   where conversation_id = p_conversation and user_id = me;
end $$;

-- {} -> void; soft delete now, purge later ("can take up to 30 days")
create or replace function public.kavri_delete_my_account() returns void
language plpgsql security definer set search_path = public as $$
declare me text := auth.uid()::text;
begin
  if me is null then
    raise exception 'Not authenticated' using errcode = '28000';
  end if;
  delete from public.products       where seller_id = me;
  delete from public.services       where provider_id = me;
  delete from public.properties     where broker_id = me;
  delete from public.businesses     where owner_id = me;
  delete from public.favorites      where user_id = me;
  delete from public.follows        where follower_id = me or following_id = me;
  delete from public.blocks         where blocker_id = me or blocked_id = me;
  delete from public.ads            where user_id = me;
  delete from public.notifications  where user_id = me;
  delete from public.messages       where sender_id = me;
  delete from public.conversation_participants where user_id = me;
  update public.profiles
     set first_name = null, last_name = null, handle = null, bio = null,
         profile_photo = null, cover_photo = null, email = null, phone = null,
         address = null, latitude = null, longitude = null,
         seller_offerings = '[]'::jsonb, deleted_at = now()
   where id = me;
  insert into public.account_deletions (user_id) values (me)
  on conflict (user_id) do update set requested_at = excluded.requested_at;
  -- No new sign-ins until the purge; the sign-out the client sends right after still works.
  update auth.users set deleted_at = now(), banned_until = 'infinity' where id = me::uuid;
end $$;

-- service_role / cron: remove auth users whose deletion was requested long enough ago
create or replace function public.purge_deleted_accounts(p_older_than interval default interval '30 days')
returns integer language plpgsql security definer set search_path = public as $$
declare n integer;
begin
  with gone as (
    delete from auth.users u using public.account_deletions d
     where u.id::text = d.user_id and d.purged_at is null and d.requested_at <= now() - p_older_than
    returning u.id
  )
  update public.account_deletions d set purged_at = now() from gone where d.user_id = gone.id::text;
  get diagnostics n = row_count;
  return n;
end $$;
revoke execute on function public.purge_deleted_accounts(interval) from public, anon, authenticated;

-- {} -> {"code": text|null, "joined": int}   (an OBJECT, never an array)
create or replace function public.kavri_my_referrals() returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me text := auth.uid()::text;
  c  text;
begin
  if me is null then
    raise exception 'Not authenticated' using errcode = '28000';
  end if;
  select referral_code into c from public.profiles where id = me;
  if not found then
    return jsonb_build_object('code', null, 'joined', 0);
  end if;
  if c is null then
    c := public.new_referral_code();
    update public.profiles set referral_code = c where id = me;
  end if;
  return jsonb_build_object('code', c,
                            'joined', (select count(*) from public.profiles where referred_by = me));
end $$;

-- {p_legal_name, p_business_name, p_note, p_documents:[paths]} -> {"id", "status"}
create or replace function public.kavri_apply_verification(
  p_legal_name    text,
  p_business_name text  default null,
  p_note          text  default null,
  p_documents     jsonb default '[]'::jsonb)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me  text := auth.uid()::text;
  rid text;
begin
  if me is null then
    raise exception 'Not authenticated' using errcode = '28000';
  end if;
  if btrim(coalesce(p_legal_name, '')) = '' then
    raise exception 'Enter your legal name.' using errcode = '22023';
  end if;
  if p_documents is null or jsonb_typeof(p_documents) <> 'array' or jsonb_array_length(p_documents) = 0 then
    raise exception 'Attach at least one legal document.' using errcode = '22023';
  end if;
  if exists (select 1 from jsonb_array_elements(p_documents) d where jsonb_typeof(d) <> 'string') then
    raise exception 'Documents are named by their paths.' using errcode = '22023';
  end if;
  -- Each path in normal form ("<me>/<name>…", no empty, "." or ".." segments), so that it cannot
  -- name another folder through the storage's own path rules.
  if exists (select 1 from jsonb_array_elements_text(p_documents) d
              where split_part(d, '/', 1) <> me
                 or array_length(string_to_array(d, '/'), 1) < 2
                 or exists (select 1 from unnest(string_to_array(d, '/')) s where s in ('', '.', '..'))) then
    raise exception 'Documents must be uploaded to your own folder.' using errcode = '42501';
  end if;
  if exists (select 1 from public.profiles where id = me and verification_level > 0) then
    raise exception 'You are already verified.' using errcode = '22023';
  end if;
  if exists (select 1 from public.verification_requests where user_id = me and status = 'pending') then
    raise exception 'You already have an application under review.' using errcode = '23505';
  end if;
  if exists (select 1 from jsonb_array_elements_text(p_documents) d
              where not exists (select 1 from storage.objects o
                                 where o.bucket_id = 'verification-docs' and o.name = d)) then
    raise exception 'A document was not found. Attach it again.' using errcode = '22023';
  end if;
  insert into public.verification_requests (user_id, legal_name, business_name, note, documents)
  values (me, btrim(p_legal_name), nullif(btrim(p_business_name), ''), nullif(btrim(p_note), ''), p_documents)
  returning id into rid;
  insert into public.admin_alerts (title, body, severity)
  values ('New verification request', btrim(p_legal_name) || coalesce(' — ' || nullif(btrim(p_business_name), ''), ''), 'medium');
  return jsonb_build_object('id', rid, 'status', 'pending');
end $$;

-- {} -> {"total","today","week","month","sellers"}  (administrators only)
create or replace function public.kavri_admin_user_stats() returns jsonb
language plpgsql stable security definer set search_path = public as $$
begin
  if not public.is_admin() then
    raise exception 'Admins only' using errcode = '42501';
  end if;
  return jsonb_build_object(
    'total',   (select count(*) from public.profiles where deleted_at is null),
    'today',   (select count(*) from public.profiles where deleted_at is null and created_at >= date_trunc('day', now())),
    'week',    (select count(*) from public.profiles where deleted_at is null and created_at >= now() - interval '7 days'),
    'month',   (select count(*) from public.profiles where deleted_at is null and created_at >= now() - interval '30 days'),
    'sellers', (select count(*) from (
                  select seller_id from public.products
                  union select provider_id from public.services
                  union select broker_id from public.properties
                  union select owner_id from public.businesses) s));
end $$;

