-- The seven remote procedures, called as the client calls them.
select pg_temp.login(5);   -- David
do $$
declare j jsonb;
begin
  -- Interests: an array of {category_id, score} with integer ids, most interesting first.
  select jsonb_agg(to_jsonb(x)) into j from public.user_interest_categories(auth.uid()::text) x;
  assert jsonb_typeof(j) = 'array' and jsonb_array_length(j) between 1 and 5;
  assert jsonb_typeof(j -> 0 -> 'category_id') = 'number' and (j -> 0 ->> 'category_id') ~ '^[0-9]+$';
  assert (j -> 0 ->> 'category_id')::int = 1, 'electronics first: favourites, views and an order';
  -- Another user's interests are not given out.
  assert (select count(*) from public.user_interest_categories(pg_temp.u(2))) = 0;

  -- Referrals: one object with code and joined.
  j := public.kavri_my_referrals();
  assert jsonb_typeof(j) = 'object' and j ->> 'code' = 'DAVID026' and (j ->> 'joined')::int = 0;

  -- Verification: readable refusals, then a pending request the client reads back.
  perform pg_temp.fails($q$select public.kavri_apply_verification('  ', null, null, '["x"]'::jsonb)$q$, '22023', 'legal name');
  perform pg_temp.fails($q$select public.kavri_apply_verification('David Kato', null, null, '[]'::jsonb)$q$, '22023', 'document');
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'David Kato',
                               jsonb_build_array(pg_temp.u(6) || '/1-id.jpg')), '42501', 'own folder');
  -- Paths in normal form inside the own folder, naming an uploaded object.
  insert into storage.objects (bucket_id, name, owner_id) values
    ('verification-docs', auth.uid()::text || '/1-id.jpg', auth.uid()::text),
    ('verification-docs', auth.uid()::text || '/2-id.jpg', auth.uid()::text);
  perform pg_temp.owner();
  insert into storage.objects (bucket_id, name, owner_id) values ('verification-docs', pg_temp.u(6) || '/secret.pdf', pg_temp.u(6));
  perform pg_temp.login(5);
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'David Kato',
                               jsonb_build_array(p)), '42501', 'own folder')
     from unnest(array[auth.uid()::text || '/../' || pg_temp.u(6) || '/secret.pdf',
                       auth.uid()::text || '/./1-id.jpg', auth.uid()::text || '//1-id.jpg', '/' || auth.uid()::text || '/1-id.jpg',
                       auth.uid()::text || '/1-id.jpg/', auth.uid()::text || '/', auth.uid()::text,
                       auth.uid()::text || 'x/1-id.jpg']) p;
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'David Kato',
                               jsonb_build_array(auth.uid()::text || '/1-id.jpg', auth.uid()::text || '/never-uploaded.pdf')),
                        '22023', 'not found');
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'David Kato',
                               jsonb_build_array(7)), '22023');
  perform public.kavri_apply_verification(' David Kato ', '', null, jsonb_build_array(auth.uid()::text || '/1-id.jpg'));
  assert (select status from public.verification_requests where user_id = auth.uid()::text
           order by created_at desc limit 1) = 'pending';
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'David Kato',
                               jsonb_build_array(auth.uid()::text || '/2-id.jpg')), '23505', 'already have an application under review');
  -- Users do not decide their own request.
  assert pg_temp.changed($q$update public.verification_requests set status = 'approved'$q$) = 0;
  -- Admin-only counters.
  perform pg_temp.fails('select public.kavri_admin_user_stats()', '42501', 'Admins only');
end $$;

select pg_temp.login(2);   -- Amina: verified already; one user joined with her code
do $$
declare j jsonb := public.kavri_my_referrals();
begin
  assert (j ->> 'joined')::int = 1 and j ->> 'code' = 'AMINA026';
  perform pg_temp.fails(format('select public.kavri_apply_verification(%L, null, null, %L::jsonb)', 'Amina Nakato',
                               jsonb_build_array(auth.uid()::text || '/3-id.jpg')), '22023', 'already verified');
end $$;

select pg_temp.login(1);   -- The administrator approves David and reads the counters
do $$
declare j jsonb;
begin
  update public.verification_requests set status = 'approved' where user_id = pg_temp.u(5) and status = 'pending';
  assert (select verification_level from public.profiles where id = pg_temp.u(5)) = 1, 'approval raises the level';
  j := public.kavri_admin_user_stats();
  assert jsonb_typeof(j) = 'object' and j ?& array['total', 'today', 'week', 'month', 'sellers'];
  -- Esther joined two hours ago: "today" depends on the hour of the run.
  assert (j ->> 'total')::int = 6 and (j ->> 'today')::int between 0 and 1 and (j ->> 'week')::int = 2
         and (j ->> 'month')::int = 3 and (j ->> 'sellers')::int = 5, j::text;
end $$;

select pg_temp.login(5);
do $$
begin
  assert (select count(*) from public.notifications where type = 'verification' and created_at = now()) = 1;
  -- Chat read marks: covered in 05_messaging. Account deletion: the caller's data goes, the session stays.
  perform public.kavri_delete_my_account();
  assert not exists (select 1 from public.products where seller_id = auth.uid()::text);
  assert not exists (select 1 from public.services where provider_id = auth.uid()::text);
  assert not exists (select 1 from public.favorites);
  assert not exists (select 1 from public.messages where sender_id = auth.uid()::text);
  assert (select row(first_name, deleted_at is not null)::text from public.profiles where id = auth.uid()::text) = '(,t)';
end $$;
select pg_temp.owner();
do $$
begin
  assert exists (select 1 from auth.users where id = pg_temp.u(5)::uuid and deleted_at is not null
                  and banned_until = 'infinity'), 'the auth user stays, barred from signing in, until the purge';
  assert exists (select 1 from public.account_deletions where user_id = pg_temp.u(5));
  assert public.purge_deleted_accounts(interval '0 seconds') = 1;
  assert not exists (select 1 from public.profiles where id = pg_temp.u(5));
end $$;

-- Guests count views and nothing else.
select pg_temp.guest();
do $$
begin
  perform public.increment_product_views(pg_temp.id('a', 1));
  perform public.increment_product_views('p1');   -- a sample id: no error, nothing counted
  perform pg_temp.fails('select public.kavri_my_referrals()', '42501');
  perform pg_temp.fails($q$select public.mark_conversation_read('x')$q$, '42501');
  perform pg_temp.fails('select public.purge_deleted_accounts()', '42501');
end $$;
select pg_temp.owner();
do $$ begin assert (select view_count from public.products where id = pg_temp.id('a', 1)) = 129; end $$;

rollback;
