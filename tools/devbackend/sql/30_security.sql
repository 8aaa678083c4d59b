-- Privileges, row-level security, realtime publication, storage buckets and their rules.

set client_min_messages = warning;


-- ---------------------------------------------------------------------
-- Privileges
-- ---------------------------------------------------------------------
grant usage on schema public to anon, authenticated, service_role;
grant select on all tables in schema public to anon, authenticated;
grant insert, update, delete on all tables in schema public to authenticated;
grant all on all tables in schema public to service_role;
grant usage, select on all sequences in schema public to anon, authenticated, service_role;

-- internal tables: no direct API access
revoke all on public.product_views, public.account_deletions from anon, authenticated;

-- column-restricted updates (the client only ever sends these keys)
revoke update on public.messages         from authenticated;
grant  update (status)      on public.messages         to authenticated;
revoke update on public.notifications    from authenticated;
grant  update (is_read)     on public.notifications    to authenticated;
revoke update on public.product_orders   from authenticated;
grant  update (status)      on public.product_orders   to authenticated;
revoke update on public.bookings         from authenticated;
grant  update (status)      on public.bookings         to authenticated;
revoke update on public.service_bookings from authenticated;
grant  update (status)      on public.service_bookings to authenticated;
revoke update on public.admin_alerts     from authenticated;
grant  update (is_resolved) on public.admin_alerts     to authenticated;
revoke insert, update, delete on public.seller_metrics, public.analytics_metrics from authenticated;

revoke execute on all functions in schema public from public;
grant execute on function public.increment_product_views(text)              to anon, authenticated, service_role;
grant execute on function public.user_interest_categories(text)             to authenticated, service_role;
grant execute on function public.mark_conversation_read(text)               to authenticated, service_role;
grant execute on function public.kavri_delete_my_account()                  to authenticated, service_role;
grant execute on function public.kavri_my_referrals()                       to authenticated, service_role;
grant execute on function public.kavri_apply_verification(text, text, text, jsonb) to authenticated, service_role;
grant execute on function public.kavri_admin_user_stats()                   to authenticated, service_role;
grant execute on function public.purge_deleted_accounts(interval)           to service_role;
-- helpers evaluated inside policies, views and triggers
grant execute on function public.is_admin(), public.is_conversation_member(text),
                          public.is_blocked_in_conversation(text),
                          public.keep_protected_columns(), public.set_updated_at(),
                          public.products_fill_defaults(), public.new_referral_code()
  to anon, authenticated, service_role;

-- ---------------------------------------------------------------------
-- Row-level security
-- ---------------------------------------------------------------------
do $$
declare t text;
begin
  foreach t in array array[
    'profiles', 'categories', 'businesses', 'business_images', 'products', 'product_images',
    'product_specs', 'product_views', 'services', 'service_images', 'service_packages',
    'properties', 'property_images', 'favorites', 'follows', 'blocks', 'reports', 'reviews',
    'verification_requests', 'bookings', 'service_bookings', 'product_orders', 'conversations',
    'conversation_participants', 'messages', 'notifications', 'ads', 'admin_alerts',
    'market_reports', 'ai_insights', 'ai_usage', 'account_deletions']
  loop
    execute format('alter table public.%I enable row level security', t);
    if t not in ('messages', 'conversations', 'conversation_participants', 'notifications') then
      -- administrators may read/change everything except other users' private messaging
      execute format('create policy admin_all on public.%I for all to authenticated using (public.is_admin()) with check (public.is_admin())', t);
    end if;
  end loop;
end $$;

-- profiles: public read; own insert/update (privileged columns kept by trigger)
create policy profiles_read   on public.profiles for select to anon, authenticated using (true);
-- A profile inserted by its user starts with none of the values the backend maintains.
create policy profiles_insert on public.profiles for insert to authenticated
  with check (id = auth.uid()::text and user_id = id and not is_admin and verification_level = 0
              and rating = 0 and review_count = 0 and trust_badge is null and referral_code is null
              and referred_by is null and deleted_at is null);
create policy profiles_update on public.profiles for update to authenticated
  using (id = auth.uid()::text) with check (id = auth.uid()::text and user_id = id);

-- categories: public read
create policy categories_read on public.categories for select to anon, authenticated using (true);

-- listings (all statuses readable: favourites, paused pages and own lists include them)
create policy products_read   on public.products for select to anon, authenticated using (true);
create policy products_insert on public.products for insert to authenticated
  with check (seller_id = auth.uid()::text and not is_sponsored and not is_featured and view_count = 0
              and trending_score = 0 and ranking_score = 0);
create policy products_update on public.products for update to authenticated
  using (seller_id = auth.uid()::text) with check (seller_id = auth.uid()::text);
create policy products_delete on public.products for delete to authenticated
  using (seller_id = auth.uid()::text);

create policy product_images_read  on public.product_images for select to anon, authenticated using (true);
create policy product_images_write on public.product_images for all to authenticated
  using (exists (select 1 from public.products x where x.id = product_id and x.seller_id = auth.uid()::text))
  with check (exists (select 1 from public.products x where x.id = product_id and x.seller_id = auth.uid()::text));
create policy product_specs_read  on public.product_specs for select to anon, authenticated using (true);
create policy product_specs_write on public.product_specs for all to authenticated
  using (exists (select 1 from public.products x where x.id = product_id and x.seller_id = auth.uid()::text))
  with check (exists (select 1 from public.products x where x.id = product_id and x.seller_id = auth.uid()::text));

create policy services_read   on public.services for select to anon, authenticated using (true);
create policy services_insert on public.services for insert to authenticated
  with check (provider_id = auth.uid()::text and not is_sponsored and rating = 0 and review_count = 0);
create policy services_update on public.services for update to authenticated
  using (provider_id = auth.uid()::text) with check (provider_id = auth.uid()::text);
create policy services_delete on public.services for delete to authenticated
  using (provider_id = auth.uid()::text);
create policy service_images_read  on public.service_images for select to anon, authenticated using (true);
create policy service_images_write on public.service_images for all to authenticated
  using (exists (select 1 from public.services x where x.id = service_id and x.provider_id = auth.uid()::text))
  with check (exists (select 1 from public.services x where x.id = service_id and x.provider_id = auth.uid()::text));
create policy service_packages_read  on public.service_packages for select to anon, authenticated using (true);
create policy service_packages_write on public.service_packages for all to authenticated
  using (exists (select 1 from public.services x where x.id = service_id and x.provider_id = auth.uid()::text))
  with check (exists (select 1 from public.services x where x.id = service_id and x.provider_id = auth.uid()::text));

create policy properties_read   on public.properties for select to anon, authenticated using (true);
create policy properties_insert on public.properties for insert to authenticated
  with check (broker_id = auth.uid()::text and not is_sponsored);
create policy properties_update on public.properties for update to authenticated
  using (broker_id = auth.uid()::text) with check (broker_id = auth.uid()::text);
create policy properties_delete on public.properties for delete to authenticated
  using (broker_id = auth.uid()::text);
create policy property_images_read  on public.property_images for select to anon, authenticated using (true);
create policy property_images_write on public.property_images for all to authenticated
  using (exists (select 1 from public.properties x where x.id = property_id and x.broker_id = auth.uid()::text))
  with check (exists (select 1 from public.properties x where x.id = property_id and x.broker_id = auth.uid()::text));

create policy businesses_read   on public.businesses for select to anon, authenticated using (true);
create policy businesses_insert on public.businesses for insert to authenticated
  with check (owner_id = auth.uid()::text and verified_status = 'unverified');
create policy businesses_update on public.businesses for update to authenticated
  using (owner_id = auth.uid()::text) with check (owner_id = auth.uid()::text);
create policy businesses_delete on public.businesses for delete to authenticated
  using (owner_id = auth.uid()::text);
create policy business_images_read  on public.business_images for select to anon, authenticated using (true);
create policy business_images_write on public.business_images for all to authenticated
  using (exists (select 1 from public.businesses x where x.id = business_id and x.owner_id = auth.uid()::text))
  with check (exists (select 1 from public.businesses x where x.id = business_id and x.owner_id = auth.uid()::text));

-- social
create policy favorites_own on public.favorites for all to authenticated
  using (user_id = auth.uid()::text) with check (user_id = auth.uid()::text);

create policy follows_read   on public.follows for select to anon, authenticated using (true);
create policy follows_insert on public.follows for insert to authenticated with check (follower_id = auth.uid()::text);
create policy follows_delete on public.follows for delete to authenticated using (follower_id = auth.uid()::text);

create policy blocks_own on public.blocks for all to authenticated
  using (blocker_id = auth.uid()::text) with check (blocker_id = auth.uid()::text);

create policy reports_insert   on public.reports for insert to authenticated with check (reporter_id = auth.uid()::text);
create policy reports_read_own on public.reports for select to authenticated using (reporter_id = auth.uid()::text);

create policy reviews_read   on public.reviews for select to anon, authenticated using (true);
create policy reviews_insert on public.reviews for insert to authenticated with check (reviewer_id = auth.uid()::text);
create policy reviews_update on public.reviews for update to authenticated
  using (reviewer_id = auth.uid()::text) with check (reviewer_id = auth.uid()::text);
create policy reviews_delete on public.reviews for delete to authenticated using (reviewer_id = auth.uid()::text);

create policy verification_read_own on public.verification_requests for select to authenticated
  using (user_id = auth.uid()::text);   -- rows are created only by kavri_apply_verification

-- trade
create policy bookings_read on public.bookings for select to authenticated
  using (auth.uid()::text in (client_id, provider_id));
create policy bookings_insert on public.bookings for insert to authenticated
  with check (client_id = auth.uid()::text and provider_id <> client_id and status = 'pending'
              and exists (select 1 from public.services s where s.id = service_id and s.provider_id = bookings.provider_id));
-- The provider answers a request; the client cancels it or marks it completed.
create policy bookings_update on public.bookings for update to authenticated
  using (auth.uid()::text in (client_id, provider_id))
  with check ((provider_id = auth.uid()::text and status in ('accepted', 'rejected', 'rescheduled'))
              or (client_id = auth.uid()::text and status in ('cancelled', 'completed')));

create policy service_bookings_read on public.service_bookings for select to authenticated
  using (auth.uid()::text in (customer_id, provider_id));
-- The provider accepts, declines and completes; the customer only cancels.
create policy service_bookings_update on public.service_bookings for update to authenticated
  using (auth.uid()::text in (customer_id, provider_id))
  with check ((provider_id = auth.uid()::text and status in ('accepted', 'declined', 'completed'))
              or (customer_id = auth.uid()::text and status = 'cancelled'));

create policy product_orders_read on public.product_orders for select to authenticated
  using (auth.uid()::text in (buyer_id, seller_id));
create policy product_orders_insert on public.product_orders for insert to authenticated
  with check (buyer_id = auth.uid()::text and buyer_id <> seller_id and status = 'pending'
              and exists (select 1 from public.products x where x.id = product_id and x.seller_id = product_orders.seller_id));
create policy product_orders_update on public.product_orders for update to authenticated
  using (auth.uid()::text in (buyer_id, seller_id))
  with check (auth.uid()::text in (buyer_id, seller_id)
              and (status = 'cancelled' or seller_id = auth.uid()::text));   -- buyers may only cancel

-- messaging
create policy conversations_read on public.conversations for select to authenticated
  using (created_by = auth.uid()::text or public.is_conversation_member(id));
create policy conversations_insert on public.conversations for insert to authenticated
  with check (created_by = auth.uid()::text);

-- The creator too: the two participant rows of a new conversation, inserted with a read-back, are
-- checked before either of them counts as membership.
create policy participants_read on public.conversation_participants for select to authenticated
  using (public.is_conversation_member(conversation_id)
         or exists (select 1 from public.conversations c
                     where c.id = conversation_id and c.created_by = auth.uid()::text));
create policy participants_insert on public.conversation_participants for insert to authenticated
  with check (exists (select 1 from public.conversations c
                       where c.id = conversation_id and c.created_by = auth.uid()::text));
create policy participants_leave on public.conversation_participants for delete to authenticated
  using (user_id = auth.uid()::text);

create policy messages_read on public.messages for select to authenticated
  using (public.is_conversation_member(conversation_id));
create policy messages_insert on public.messages for insert to authenticated
  with check (sender_id = auth.uid()::text
              and public.is_conversation_member(conversation_id)
              and not public.is_blocked_in_conversation(conversation_id));
-- Only the receiving side changes a message's status (to "read").
create policy messages_update on public.messages for update to authenticated
  using (public.is_conversation_member(conversation_id) and sender_id <> auth.uid()::text)
  with check (public.is_conversation_member(conversation_id) and sender_id <> auth.uid()::text);
create policy messages_delete on public.messages for delete to authenticated
  using (sender_id = auth.uid()::text);

create policy notifications_own_read   on public.notifications for select to authenticated using (user_id = auth.uid()::text);
create policy notifications_own_update on public.notifications for update to authenticated
  using (user_id = auth.uid()::text) with check (user_id = auth.uid()::text);
create policy notifications_own_delete on public.notifications for delete to authenticated using (user_id = auth.uid()::text);

-- promotion
create policy ads_read on public.ads for select to authenticated using (user_id = auth.uid()::text);
create policy ads_insert on public.ads for insert to authenticated
  with check (user_id = auth.uid()::text and impressions = 0 and clicks = 0
              and coalesce(conversions, 0) = 0 and spend = 0);
create policy ads_update on public.ads for update to authenticated
  using (user_id = auth.uid()::text) with check (user_id = auth.uid()::text);
create policy ads_delete on public.ads for delete to authenticated using (user_id = auth.uid()::text);
-- admin_alerts, market_reports, ai_insights, ai_usage: admin_all only (created above)

-- ---------------------------------------------------------------------
-- Realtime: stream messages and notifications
-- ---------------------------------------------------------------------
do $$
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
end $$;
alter publication supabase_realtime add table public.messages, public.notifications;

-- ---------------------------------------------------------------------
-- Storage: buckets and who may read and write their objects
-- ---------------------------------------------------------------------
insert into storage.buckets (id, name, public) values
  ('avatars',           'avatars',           true),   -- {uid}/avatar.{ext}, {uid}/cover.{ext} (upsert)
  ('product-images',    'product-images',    true),   -- {uid}/{productId}/{uuid}.{ext}; {uid}/biz-{businessId}-{ms}.jpg
  ('chat-media',        'chat-media',        false),  -- {uid}/{uuid}.{ext}; read through signed URLs (86400 s)
  ('verification-docs', 'verification-docs', false)   -- {uid}/{ms}-{sanitised name}; never read back by the client
on conflict (id) do nothing;
-- The pictures the client's picker offers, and PDF for documents; the server checks the declared
-- type and the file's leading bytes against these.
update storage.buckets
   set allowed_mime_types = array['image/jpeg', 'image/png', 'image/webp', 'image/heic', 'image/heif',
                                  'image/gif', 'image/bmp']
                            || case when id = 'verification-docs' then array['application/pdf'] else array[]::text[] end
 where id in ('avatars', 'product-images', 'chat-media', 'verification-docs');

-- public buckets: anyone may read/list (deleteProduct lists the owner's folder)
create policy "public buckets read" on storage.objects for select to anon, authenticated
  using (bucket_id in ('avatars', 'product-images'));

-- write only inside one's own top-level folder
create policy "own folder insert" on storage.objects for insert to authenticated
  with check (bucket_id in ('avatars', 'product-images', 'chat-media', 'verification-docs')
              and (storage.foldername(name))[1] = auth.uid()::text);
create policy "own folder update" on storage.objects for update to authenticated
  using (bucket_id in ('avatars', 'product-images') and (storage.foldername(name))[1] = auth.uid()::text)
  with check (bucket_id in ('avatars', 'product-images') and (storage.foldername(name))[1] = auth.uid()::text);
create policy "own folder delete" on storage.objects for delete to authenticated
  using (bucket_id in ('avatars', 'product-images', 'chat-media') and (storage.foldername(name))[1] = auth.uid()::text);

-- chat pictures: the uploader, and members of a conversation in which the uploader sent a message
-- pointing at the object (a message of someone else's naming it grants nothing)
create policy "chat media read" on storage.objects for select to authenticated
  using (bucket_id = 'chat-media'
         and ((storage.foldername(name))[1] = auth.uid()::text
              or exists (select 1 from public.messages m
                          where m.attachment_url = storage.objects.name
                            and m.sender_id = (storage.foldername(storage.objects.name))[1]
                            and public.is_conversation_member(m.conversation_id))));

-- verification documents: the owner and administrators
create policy "verification docs read" on storage.objects for select to authenticated
  using (bucket_id = 'verification-docs'
         and ((storage.foldername(name))[1] = auth.uid()::text or public.is_admin()));
